// Input as real producers hand it over: a pipe written in pieces with pauses
// between them, a driver that writes each line after its prompt, lines ended
// by Ctrl+D at a terminal, long typed lines whose rest the calling shell must
// not see, and a non-blocking standard input whose data comes late.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_runner.h"

#ifndef MATRIS_E2E_RECORDER
#define MATRIS_E2E_RECORDER ""
#endif

namespace matris_e2e {
namespace {

const std::string kRecorder = MATRIS_E2E_RECORDER;
const std::string k6407 = report(6407, Kind::Read);

std::vector<InputChunk> pieces_with_pause(const std::vector<std::string>& pieces, int pause_ms) {
  std::vector<InputChunk> chunks;
  for (const std::string& piece : pieces) chunks.push_back(InputChunk{piece, "", chunks.empty() ? 0 : pause_ms});
  return chunks;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  return all;
}

// ---------------------------------------------------------------------------
// A pipe written in pieces reads as the same bytes from a file.

struct PiecesCase {
  const char* name;
  std::vector<std::string> pieces;
  std::string out;
};

using matris_test::PrintTo;

class RedirectedPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(RedirectedPieces, SameAsOneFile) {
  const PiecesCase& c = GetParam();
  RunRequest piped;
  piped.in = StdinKind::Pipe;
  piped.input = pieces_with_pause(c.pieces, 150);
  RunResult in_pieces = run_matris(piped);
  expect_exit(in_pieces, 0);
  EXPECT_EQ(in_pieces.out, c.out);
  EXPECT_EQ(in_pieces.err, "");

  RunRequest filed;
  filed.in = StdinKind::File;
  filed.input = input_of(joined(c.pieces));
  RunResult from_file = run_matris(filed);
  expect_exit(from_file, 0);
  EXPECT_EQ(from_file.out, in_pieces.out);
  EXPECT_EQ(from_file.err, in_pieces.err);
}

INSTANTIATE_TEST_SUITE_P(Redirected, RedirectedPieces,
                         ::testing::Values(PiecesCase{"ValueAcrossTwoWrites",
                                                      {"12", "34\n0\n0\n1\n1\n0\n0\n1\n\n"},
                                                      transcript_with_rows(product_row(1234, 0), product_row(0, 1))},
                                           PiecesCase{"RepeatCountAcrossWrites",
                                                      {"1", "*7\n2\n3\n4\n1\n0\n0\n1\n\n"},
                                                      transcript_with_rows(product_row(7, 2), product_row(3, 4))},
                                           PiecesCase{"LineEndInAWriteOfItsOwn",
                                                      {"5", "\n", "6\n7\n8\n1\n2\n3\n4\n", "\n"},
                                                      transcript_with_rows(product_row(23, 34), product_row(31, 46))}),
                         case_name);

// A driver that writes each line only once the prompt for it is shown: a read
// that ends in LF is complete, so the program never waits for more.
TEST(RedirectedDriver, EachLineAfterItsPrompt) {
  RunRequest req;
  req.in = StdinKind::Pipe;
  const std::string prompt_end = ".Sutun degerini giriniz:";
  std::size_t at = 0;
  for (const std::string& line : kElementLines) {
    at = kFullDialogue.find(prompt_end, at) + prompt_end.size();
    req.input.push_back(InputChunk{line + "\n", kFullDialogue.substr(0, at)});
  }
  req.input.push_back(InputChunk{"\n", kFullDialogueBeforeEnd});
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
}

// The pause reply that reaches the pipe as two writes is one line: the file
// named by the whole reply is removed, the other one stays.
TEST(PosixPieces, PauseReplyAcrossTwoWrites) {
  TempDir dir;
  write_file(dir.file("a.b"), "keep\n");
  write_file(dir.file("a.bak"), "old\n");
  RunRequest req;
  req.in = StdinKind::Pipe;
  req.cwd = dir.path();
  req.input = pieces_with_pause({typed(kElementLines) + "rm -f a.b", "ak\n"}, 200);
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  bool kept = false;
  bool removed = true;
  read_file(dir.file("a.b"), &kept);
  read_file(dir.file("a.bak"), &removed);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(removed);
}

// Random dialogues, the same bytes from a file and from a pipe written in
// random pieces: the same output, report, status and command.
TEST(PosixPieces, RandomDialoguesFileAgainstPipe) {
  const std::vector<std::string> lines = {"5",     " -17 ", "+0042", "12 34", "12,34", "7/",  "",      " \t ", ",",
                                          ", 5",   "/",     "3*5",   "3*",    "1* 9",  "2*,", "16#FF", "#ff",  "2#1010",
                                          "-8#17", "''",    "(5)",   "1.5",   "abc",   "-",   "12)",   "4\r"};
  const std::vector<std::string> replies = {"", "x", "echo hi", " ver  \t", "a b\tc"};
  std::mt19937 random(20240611);
  for (int run = 0; run < 6; ++run) {
    std::string stream;
    for (int element = 0; element < 10; ++element) stream += lines[random() % lines.size()] + "\n";
    stream += replies[random() % replies.size()] + "\n";
    std::vector<InputChunk> chunks;
    for (std::size_t at = 0; at < stream.size();) {
      std::size_t length = 1 + random() % 12;
      chunks.push_back(InputChunk{stream.substr(at, length), "", static_cast<int>(random() % 25)});
      at += length;
    }
    SCOPED_TRACE("input " + stream);
    std::vector<std::string> recorded[2];
    RunResult results[2];
    for (int piped = 0; piped < 2; ++piped) {
      TempDir dir;
      RunRequest req;
      req.in = piped ? StdinKind::Pipe : StdinKind::File;
      req.cwd = dir.path();
      req.env = {{"COMSPEC", kRecorder}, {"MATRIS_E2E_RECORD", dir.file("record")}};
      req.input = piped ? chunks : input_of(stream);
      results[piped] = run_matris(req);
      ASSERT_TRUE(results[piped].setup_error.empty()) << results[piped].setup_error;
      ASSERT_FALSE(results[piped].timed_out);
      bool ran = false;
      recorded[piped] = recorded_fields(dir.file("record"), &ran);
    }
    EXPECT_EQ(results[1].exit_code, results[0].exit_code);
    EXPECT_EQ(results[1].out, results[0].out);
    EXPECT_EQ(results[1].err, results[0].err);
    EXPECT_EQ(recorded[1], recorded[0]);
  }
}

// ---------------------------------------------------------------------------
// Non-blocking standard input: the program waits for data that comes late.

struct LateCase {
  const char* name;
  std::vector<InputChunk> input;
  std::string out;
};

class PosixNonBlockingInput : public ::testing::TestWithParam<LateCase> {};

TEST_P(PosixNonBlockingInput, WaitsForLateData) {
  const LateCase& c = GetParam();
  RunRequest req;
  req.in = StdinKind::Pipe;
  req.nonblocking_stdin = true;
  req.input = c.input;
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Posix, PosixNonBlockingInput,
    ::testing::Values(LateCase{"AllInputLate", {InputChunk{typed(kElementLines) + "\n", "", 300}}, kFullDialogue},
                      LateCase{"RestOfTheDialogueLate",
                               {InputChunk{"1\n2\n", "", 0}, InputChunk{"3\n4\n5\n6\n7\n8\n\n", "", 250}},
                               kFullDialogue},
                      LateCase{"RestOfAValueLate",
                               {InputChunk{"12", "", 0}, InputChunk{"34\n0\n0\n1\n1\n0\n0\n1\n\n", "", 250}},
                               transcript_with_rows(product_row(1234, 0), product_row(0, 1))}),
    case_name);

// ---------------------------------------------------------------------------
// Ctrl+D after some characters at a terminal ends the line as Enter would,
// within the same length: 130 characters fit, 131 overflow.

struct CtrlDCase {
  const char* name;
  std::string line;  // typed for element (1,1), then Ctrl+D
  std::string out;
  std::string err;
  int status;
};

class ConsoleCtrlD : public ::testing::TestWithParam<CtrlDCase> {};

TEST_P(ConsoleCtrlD, EndsTheLineAsEnterWould) {
  const CtrlDCase& c = GetParam();
  RunRequest req;
  req.in = StdinKind::Terminal;
  req.out = StdoutKind::Terminal;
  req.input = input_of(c.line + "\x04" + typed({"2", "3", "4", "1", "0", "0", "1", ""}));
  RunResult r = run_matris(req);
  expect_exit(r, c.status);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleCtrlD,
    ::testing::Values(CtrlDCase{"ShortLine", "12", transcript_with_rows(product_row(12, 2), product_row(3, 4)), "", 0},
                      CtrlDCase{"LineOf130", std::string(128, ' ') + "12",
                                transcript_with_rows(product_row(12, 2), product_row(3, 4)), "", 0},
                      CtrlDCase{"LineOf131", std::string(129, ' ') + "12", kUpToFirstPrompt + "\r\n\r\n", k6407, 1}),
    case_name);

// At the pause the characters before Ctrl+D are the whole reply.
TEST(ConsoleCtrlDAtPause, CharactersAreTheWholeReply) {
  TempDir dir;
  write_file(dir.file("a.b"), "keep\n");
  write_file(dir.file("a.bak"), "old\n");
  RunRequest req;
  req.in = StdinKind::Terminal;
  req.out = StdoutKind::Terminal;
  req.cwd = dir.path();
  req.input = input_of(typed(kElementLines) + "rm -f a.bak\x04");
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  bool kept = false;
  bool removed = true;
  read_file(dir.file("a.b"), &kept);
  read_file(dir.file("a.bak"), &removed);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(removed);
}

// ---------------------------------------------------------------------------
// A shell on a terminal runs the program and then reads its own next line:
// the rest of a long line typed to the program is gone, the line after it is
// the shell's. The rest would otherwise run as a command and make the file TAIL.

struct ShellCase {
  const char* name;
  std::string typed;  // everything typed before the shell's own line
  std::string out;    // the program's output
  std::string err;
};

class ConsoleShellAfterLongLine : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ConsoleShellAfterLongLine, RestOfTheLineIsNotTheShells) {
  const ShellCase& c = GetParam();
  TempDir dir;
  RunRequest req;
  req.in = StdinKind::Terminal;
  req.out = StdoutKind::Terminal;
  req.cwd = dir.path();
  // The shell runs each line it reads after the program as a command.
  req.command = {"/bin/sh", "-c", "\"$@\"; while IFS= read -r line; do eval \"$line\"; done", "sh"};
  for (const std::string& word : program_command()) req.command.push_back(word);
  req.input = input_of(c.typed + "echo next-line-ran\n\x04");
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, c.out + "next-line-ran\n");
  EXPECT_EQ(r.err, c.err);
  bool tail_ran = true;
  read_file(dir.file("TAIL"), &tail_ran);
  EXPECT_FALSE(tail_ran);
}

// 132 bytes fill the read; "touch TAIL" is the rest of the line.
const std::string kOverflowingLine = "1" + std::string(131, ' ') + "touch TAIL\n";
// The reply's 128 bytes are a command that reads the next line; "touch TAIL" is the rest.
const std::string kReadingReply = [] {
  std::string reply = "IFS= read -r x; echo \"got=$x\"";
  return reply + std::string(128 - reply.size(), ' ') + "touch TAIL\n";
}();

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleShellAfterLongLine,
    ::testing::Values(ShellCase{"OverflowAtAnElement", kOverflowingLine, kUpToFirstPrompt + "\r\n\r\n", k6407},
                      ShellCase{"LongPauseReply", typed(kElementLines) + kReadingReply + "for-the-command\n",
                                kFullDialogueBeforeEnd + "got=for-the-command\n" + kFinalLineEnd, ""}),
    case_name);

}  // namespace
}  // namespace matris_e2e
