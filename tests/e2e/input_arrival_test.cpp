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

namespace matris_e2e {
namespace {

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

// Runs `req`, whose reply is "rm -f a.bak", in a folder holding a.b and a.bak:
// the file named by the whole reply is removed, the other one stays.
void expect_whole_reply_run(RunRequest req) {
  TempDir dir;
  write_file(dir.file("a.b"), "keep\n");
  write_file(dir.file("a.bak"), "old\n");
  req.cwd = dir.path();
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  expect_file(dir.file("a.b"), "keep\n");
  expect_no_file(dir.file("a.bak"));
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
  RunResult in_pieces = run_matris(request(StdinKind::Pipe, StdoutKind::Pipe, pieces_with_pause(c.pieces, 150)));
  expect_run(in_pieces, 0, c.out, "");
  expect_run(run_matris(request(StdinKind::File, StdoutKind::Pipe, input_of(joined(c.pieces)))), 0, in_pieces.out,
             in_pieces.err);
}

INSTANTIATE_TEST_SUITE_P(Redirected, RedirectedPieces,
                         ::testing::Values(PiecesCase{"ValueAcrossTwoWrites",
                                                      {"12", "34\n0\n0\n1\n1\n0\n0\n1\n\n"},
                                                      transcript_with_rows(product_row(1234, 0), product_row(0, 1))},
                                           PiecesCase{"RepeatCountAcrossWrites",
                                                      {"1", "*7\n" + kInputAfterFirstElement},
                                                      probe_transcript(7)},
                                           PiecesCase{"LineEndInAWriteOfItsOwn",
                                                      {"5", "\n", "6\n7\n8\n1\n2\n3\n4\n", "\n"},
                                                      transcript_with_rows(product_row(23, 34), product_row(31, 46))}),
                         case_name);

// A driver that writes each line only once the prompt for it is shown: a read
// that ends in LF is complete, so the program never waits for more.
TEST(RedirectedDriver, EachLineAfterItsPrompt) {
  RunRequest req;
  req.in = StdinKind::Pipe;
  std::size_t at = 0;
  for (std::size_t element = 0; element < kElementLines.size(); ++element) {
    const std::string shown = element_prompt(element);
    at = kFullDialogue.find(shown, at) + shown.size();
    req.input.push_back(InputChunk{kElementLines[element] + "\n", kFullDialogue.substr(0, at)});
  }
  req.input.push_back(InputChunk{"\n", kFullDialogueBeforeEnd});
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
}

// The pause reply that reaches the pipe as two writes is one line.
TEST(PosixPieces, PauseReplyAcrossTwoWrites) {
  expect_whole_reply_run(
      request(StdinKind::Pipe, StdoutKind::Pipe, pieces_with_pause({typed(kElementLines) + "rm -f a.b", "ak\n"}, 200)));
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
      results[piped] = run_matris(in_dir(
          request(piped ? StdinKind::Pipe : StdinKind::File, StdoutKind::Pipe, piped ? chunks : input_of(stream)), dir,
          recorder_env(dir)));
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
  RunRequest req = request(StdinKind::Pipe, StdoutKind::Pipe, c.input);
  req.nonblocking_stdin = true;
  expect_run(run_matris(req), 0, c.out, "");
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
  expect_run(run_matris(request(StdinKind::Terminal, StdoutKind::Terminal,
                                input_of(c.line + "\x04" + kInputAfterFirstElement))),
             c.status, c.out, c.err);
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleCtrlD,
                         ::testing::Values(CtrlDCase{"ShortLine", "12", probe_transcript(12), "", 0},
                                           CtrlDCase{"LineOf130", std::string(128, ' ') + "12", probe_transcript(12),
                                                     "", 0},
                                           CtrlDCase{"LineOf131", std::string(129, ' ') + "12",
                                                     kUpToFirstPrompt + "\r\n\r\n", read_error(6407), 1}),
                         case_name);

// At the pause the characters before Ctrl+D are the whole reply.
TEST(ConsoleCtrlDAtPause, CharactersAreTheWholeReply) {
  expect_whole_reply_run(
      request(StdinKind::Terminal, StdoutKind::Terminal, input_of(typed(kElementLines) + "rm -f a.bak\x04")));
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
  expect_run(run_matris(req), 0, c.out + "next-line-ran\n", c.err);
  expect_no_file(dir.file("TAIL"));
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
    ::testing::Values(ShellCase{"OverflowAtAnElement", kOverflowingLine, kUpToFirstPrompt + "\r\n\r\n",
                                read_error(6407)},
                      ShellCase{"LongPauseReply", typed(kElementLines) + kReadingReply + "for-the-command\n",
                                kFullDialogueBeforeEnd + "got=for-the-command\n" + kFinalLineEnd, ""}),
    case_name);

}  // namespace
}  // namespace matris_e2e
