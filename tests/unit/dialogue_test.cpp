#include <gtest/gtest.h>

#include "expected_bytes.h"
#include "program_fixture.h"

namespace {

using DialogueTest = ProgramTest;

TEST_F(DialogueTest, RedirectedDialogueEndsWithPauseAndFinalLineEnd) {
  set_kinds(platform::HandleKind::RegularFile, platform::HandleKind::RegularFile);
  fake::queue_bytes(matris_test::kReferenceInput);
  EXPECT_EQ(run_program(), 0);
  EXPECT_EQ(out(), matris_test::kFullDialogue);
  EXPECT_EQ(err(), "");
}

}  // namespace
