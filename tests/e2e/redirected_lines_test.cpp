// Where the lines of redirected input end: through a pipe each line is a
// record of its own, however the writer timed its writes, and Ctrl+Z counts
// at the end of each line; from a regular file a record is a read of 132
// bytes, and Ctrl+Z counts at the end of that read. At the end of the input a
// last line without its line end ends, whatever its length. These tests run
// under Wine as well, where standard input is a Windows pipe or disk file.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace matris_e2e {
namespace {

const std::string kElements = typed(kElementLines);

// Standard output of a redirected run that a report ends at the element read
// `count`th (from 1): the prompts up to its own, and the line end owed.
std::string out_ending_at_element(std::size_t count) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < count; ++k) at = kFullDialogue.find(element_prompt(k), at) + element_prompt(k).size();
  return kFullDialogue.substr(0, at) + kFinalLineEnd;
}

const std::string kEndedAtPause = kFullDialogueBeforeEnd + kFinalLineEnd;

// The recording interpreter named by COMSPEC, writing to the file "record"
// of `dir`: argv_recorder, or command_line_recorder.exe under Wine.
Env recording_env(const TempDir& dir) {
  if (!under_wine()) return recorder_env(dir);
  return {{"COMSPEC", windows_path(recorder_exe())}, {"MATRIS_E2E_RECORD", windows_path(dir.file("record"))}};
}

// What that interpreter records when it runs `command`.
std::vector<std::string> recorded_command(const std::string& command) {
  if (!under_wine()) return recorded_run(kRecorder, command);
  const std::string comspec = windows_path(recorder_exe());
  return {interpreter_command_line(comspec, command), comspec};
}

// What a run gave: its status and both streams, and what the interpreter recorded.
struct Outcome {
  RunResult run;
  bool command_ran = false;
  std::vector<std::string> recorded;
};

Outcome run_in_dir(RunRequest req) {
  TempDir dir;
  Outcome outcome;
  outcome.run = run_matris(in_dir(std::move(req), dir, recording_env(dir)));
  outcome.recorded = recorded_fields(dir.file("record"), &outcome.command_ran);
  return outcome;
}

// The run ended with `status`, `out` and `err`, and the interpreter ran
// `command`, or nothing.
void expect_outcome(const Outcome& got, int status, const std::string& out, const std::string& err,
                    const std::optional<std::string>& command) {
  expect_run(got.run, status, out, err);
  EXPECT_EQ(got.command_ran, command.has_value());
  if (command && got.command_ran) {
    EXPECT_EQ(got.recorded, recorded_command(*command));
  }
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

// ---------------------------------------------------------------------------
// The same bytes through a pipe at once and in pieces, a pause between
// pieces, so that each read ends where a piece does: the same result, which
// is that of one line per record. From a regular file the same bytes keep
// the rule of the 132-byte read.

struct Expected {
  int status;
  std::string out;
  std::string err;
  std::optional<std::string> command;
};

struct LinesCase {
  const char* name;
  std::vector<std::string> pieces;
  Expected pipe;
  Expected file;
};

using matris_test::PrintTo;

class RedirectedLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(RedirectedLines, PipeInPiecesAsAtOnce) {
  const LinesCase& c = GetParam();
  std::vector<InputChunk> chunks;
  for (const std::string& piece : c.pieces) chunks.push_back(InputChunk{piece, "", chunks.empty() ? 0 : 150});
  const Outcome in_pieces = run_in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, chunks));
  const Outcome at_once = run_in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, input_of(joined(c.pieces))));
  {
    SCOPED_TRACE("in pieces");
    expect_outcome(in_pieces, c.pipe.status, c.pipe.out, c.pipe.err, c.pipe.command);
  }
  {
    SCOPED_TRACE("at once");
    expect_outcome(at_once, c.pipe.status, c.pipe.out, c.pipe.err, c.pipe.command);
  }
  EXPECT_EQ(in_pieces.recorded, at_once.recorded);
}

TEST_P(RedirectedLines, FileKeepsTheReadRule) {
  const LinesCase& c = GetParam();
  const Outcome from_file = run_in_dir(request(StdinKind::File, StdoutKind::Pipe, input_of(joined(c.pieces))));
  expect_outcome(from_file, c.file.status, c.file.out, c.file.err, c.file.command);
}

const Expected kCompletedWithAb = {0, kFullDialogue, "", "ab"};

INSTANTIATE_TEST_SUITE_P(
    Redirected, RedirectedLines,
    ::testing::Values(
        // A 0x1A line at the second element: the end of the input there. The
        // file's 25 bytes end in "ab\n", so its read has no 0x1A third from its end.
        LinesCase{"CtrlZLineAtAnElement",
                  {"1\n2\x1a\r\n", "3\n4\n5\n6\n7\n8\nab\n"},
                  {1, out_ending_at_element(2), read_error(6501), std::nullopt},
                  kCompletedWithAb},
        LinesCase{"CtrlZLineCutBeforeItsCr",
                  {"1\n2\x1a", "\r", "\n3\n4\n5\n6\n7\n8\nab\n"},
                  {1, out_ending_at_element(2), read_error(6501), std::nullopt},
                  kCompletedWithAb},
        // A 0x1A line after the reply is never read; the file's one read ends in it.
        LinesCase{"CtrlZLineAfterTheReply",
                  {kElements + "a", "b\n", "\x1a\r\n"},
                  kCompletedWithAb,
                  {1, out_ending_at_element(1), read_error(6501), std::nullopt}},
        // The reply is the 0x1A line: the pause meets the end of the input.
        LinesCase{"CtrlZLineAsTheReply",
                  {kElements + "\x1a", "\r\n"},
                  {1, kEndedAtPause, write_error(6501), std::nullopt},
                  {1, out_ending_at_element(1), read_error(6501), std::nullopt}},
        // CR LF line ends, the 0x1A line at the fifth element, cut around its
        // CR. In the file's one read that line is the value 0 (0x1A ends a
        // number), and the line 8 is the reply, of one character.
        LinesCase{"CtrlZLineAmongCrLfLines",
                  {"1\r\n2\r\n3\r\n4\r", "\n\x1a", "\r\n5\r\n6\r\n7\r\n8\r\nab\r\n"},
                  {1, out_ending_at_element(5), read_error(6501), std::nullopt},
                  {0, transcript_with_rows(product_row(12, 19), product_row(24, 43)), "", std::nullopt}},
        // 0x1A inside a value, not third from the line's end: it ends the number.
        LinesCase{
            "CtrlZInsideAValue", {"1\n2", "\x1a", "55\n3\n4\n5\n6\n7\n8\nab\n"}, kCompletedWithAb, kCompletedWithAb},
        // A line of 145 bytes whose end is a 0x1A line: its second record,
        // counted from the line's start, holds the 0x1A.
        LinesCase{"CtrlZAtTheEndOfALongLine",
                  {std::string(100, ' '), std::string(40, ' ') + "1\x1a\r\n" + "2\n3\n4\n5\n6\n7\n8\nab\n"},
                  {1, out_ending_at_element(1), read_error(6501), std::nullopt},
                  kCompletedWithAb},
        // A line of 133 bytes: its second record is the LF alone, and the
        // line's third-last byte, 0x1A, is in its first.
        LinesCase{"CtrlZLineEndInARecordOfItsOwn",
                  {std::string(129, ' ') + "1\x1a\r", "\n2\n3\n4\n5\n6\n7\n8\nab\n"},
                  {1, out_ending_at_element(1), read_error(6501), std::nullopt},
                  kCompletedWithAb}),
    case_name);

// ---------------------------------------------------------------------------
// A last line without its line end whose record is full at the end of the
// input (a file of 132 or 264 bytes, a last line of 132 or 264 bytes through
// a pipe) ends there as a shorter one does: here the reply, whose trailing
// blanks are no part of the command.

struct LastLineCase {
  const char* name;
  StdinKind in;
  std::size_t size;  // of the whole input
};

class RedirectedFullLastLine : public ::testing::TestWithParam<LastLineCase> {};

TEST_P(RedirectedFullLastLine, EndsAtTheEndOfTheInput) {
  const LastLineCase& c = GetParam();
  std::string input = kElements + "ab";
  input.resize(c.size, ' ');
  expect_outcome(run_in_dir(request(c.in, StdoutKind::Pipe, input_of(input))), 0, kFullDialogue, "", "ab");
}

INSTANTIATE_TEST_SUITE_P(Redirected, RedirectedFullLastLine,
                         ::testing::Values(LastLineCase{"FileOf131Bytes", StdinKind::File, 131},
                                           LastLineCase{"FileOf132Bytes", StdinKind::File, 132},
                                           LastLineCase{"FileOf133Bytes", StdinKind::File, 133},
                                           LastLineCase{"FileOf264Bytes", StdinKind::File, 264},
                                           LastLineCase{"FileOf265Bytes", StdinKind::File, 265},
                                           LastLineCase{"PipeLastLineOf132Bytes", StdinKind::Pipe, 16 + 132},
                                           LastLineCase{"PipeLastLineOf264Bytes", StdinKind::Pipe, 16 + 264}),
                         case_name);

}  // namespace
}  // namespace matris_e2e
