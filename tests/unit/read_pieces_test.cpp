// Redirected input that a pipe hands over in pieces: the whole run gives
// what the same bytes give when one read delivers them, 0x1A lines included,
// each line being a record of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "unit_support.h"

namespace {

// The probe of element (1,1): the first product row shows A(1,1).
using matris_test::kInputAfterFirstElement;
using matris_test::probe_first_row;

// The probe's eight elements, 1 for element (1,1), without a reply.
const std::string all_elements = "1\n" + matris_test::typed(matris_test::kElementsAfterFirst);

struct PiecesCase {
  const char* name;
  std::vector<std::string> pieces;  // each delivered by a read of its own
  std::string row;                  // the first product row, or empty
  std::string report;               // the report, or empty
  std::string command;              // the command run from the pause, or empty
};

const std::string invalid_integer = matris_test::read_error(6101);
const std::string end_of_file_at_element = matris_test::read_error(6501);
const std::string end_of_file_at_pause = matris_test::write_error(6501);
const std::string blanks_140(140, ' ');

const PiecesCase pieces_cases[] = {
    {"inside a value", {"12", "34\n" + kInputAfterFirstElement}, probe_first_row(1234), "", ""},
    {"inside a quoted value", {"'", "'\n" + kInputAfterFirstElement}, probe_first_row(0), "", ""},
    {"inside a repeat count", {"1", "*7\n" + kInputAfterFirstElement}, probe_first_row(7), "", ""},
    {"inside a bad value", {"1", "x\n" + kInputAfterFirstElement}, "", invalid_integer, ""},
    {"just before the LF", {"12", "\n" + kInputAfterFirstElement}, probe_first_row(12), "", ""},
    {"one byte at a time", {"1", "2", "3", "\n" + kInputAfterFirstElement}, probe_first_row(123), "", ""},
    {"a read filling 132 bytes",
     {std::string(130, ' ') + "12", "34\n" + kInputAfterFirstElement},
     probe_first_row(1234),
     "",
     ""},
    {"pieces filling 132 bytes",
     {std::string(129, ' ') + "1", "2345\n" + kInputAfterFirstElement},
     probe_first_row(12345),
     "",
     ""},
    {"at the pause reply", {all_elements + "rm -f a.b", "ak\n"}, probe_first_row(1), "", "rm -f a.bak"},
    {"at the end of the file", {all_elements + "ec", "ho"}, probe_first_row(1), "", "echo"},
    // The last element, 1, in a read of its own and without its LF.
    {"an element at the end of the file",
     {all_elements.substr(0, all_elements.size() - 2), "1"},
     "",
     end_of_file_at_pause,
     ""},
    // A line whose third-last byte, counting its line end, is 0x1A ends the
    // input where it stands, wherever the reads end.
    {"behind a 0x1A line", {"1\n2\x1a\r\n", "3\n4\n1\n0\n0\n1\nab\n"}, "", end_of_file_at_element, ""},
    {"around the CR of a 0x1A line", {"1\n2\x1a", "\r", "\n3\n4\n1\n0\n0\n1\nab\n"}, "", end_of_file_at_element, ""},
    {"before a 0x1A line after the reply", {all_elements + "a", "b\n", "\x1a\r\n"}, probe_first_row(1), "", "ab"},
    {"inside a 0x1A reply", {all_elements + "\x1a\r", "\n"}, "", end_of_file_at_pause, ""},
    {"around a 0x1A inside a value", {"1", "\x1a", "23\n" + kInputAfterFirstElement}, probe_first_row(1), "", ""},
    {"inside a long line ending as a 0x1A line",
     {blanks_140, "5\x1a\r\n" + kInputAfterFirstElement},
     "",
     end_of_file_at_element,
     ""},
    {"a long line whose LF is a record of its own",
     {blanks_140.substr(0, 129) + "5\x1a\r", "\n" + kInputAfterFirstElement},
     "",
     end_of_file_at_element,
     ""},
};

class ReadPiecesTest : public ProgramTest {
 protected:
  struct Run {
    std::int32_t status;
    std::string out;
    std::string err;
    std::vector<unit::Started> commands;
  };

  Run run(const std::vector<std::string>& reads) {
    restart();
    set_kinds(platform::HandleKind::Stream, platform::HandleKind::RegularFile);
    unit::install_recording_interpreter(0);
    for (const std::string& bytes : reads) fake::queue_bytes(bytes);
    return Run{run_program(), out(), err(), unit::started_commands()};
  }
};

TEST_F(ReadPiecesTest, SameResultAsOneRead) {
  for (const PiecesCase& c : pieces_cases) {
    SCOPED_TRACE(c.name);
    std::string whole;
    for (const std::string& piece : c.pieces) whole += piece;
    const Run in_one = run({whole});
    const Run in_pieces = run(c.pieces);
    EXPECT_EQ(in_pieces.status, c.report.empty() ? 0 : 1);
    EXPECT_EQ(in_pieces.err, c.report);
    if (!c.row.empty()) {
      EXPECT_NE(in_pieces.out.find("=\r\n" + c.row + "\r\n"), std::string::npos) << in_pieces.out;
    }
    EXPECT_EQ(in_pieces.commands, unit::recorder_runs(c.command.empty() ? std::vector<std::string>{}
                                                                        : std::vector<std::string>{c.command}));
    EXPECT_EQ(in_pieces.status, in_one.status);
    EXPECT_EQ(in_pieces.out, in_one.out);
    EXPECT_EQ(in_pieces.err, in_one.err);
    EXPECT_EQ(in_pieces.commands, in_one.commands);
  }
}

}  // namespace
