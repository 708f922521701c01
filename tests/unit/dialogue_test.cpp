#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using DialogueTest = ProgramTest;

TEST_F(DialogueTest, RedirectedDialogueEndsWithPauseAndFinalLineEnd) {
  set_devices(false, false);
  fake::queue_bytes("1\n2\n3\n4\n5\n6\n7\n8\n\n");
  EXPECT_EQ(run_program(), 0);
  const std::string o = out();
  EXPECT_NE(o.find("\r\n[         19          22]\r\n[         43          50]\r\n"
                   "Programi sonlandirmak icin enter a basiniz.\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(err(), "");
}

}  // namespace
