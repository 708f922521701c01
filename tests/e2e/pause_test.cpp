// The closing pause: which replies run a command, the exact argument vector
// the command interpreter receives, the fallback to /bin/sh, real commands,
// and Ctrl+C while the program waits.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e_support.h"
#include "process_runner.h"

#ifndef MATRIS_E2E_RECORDER
#define MATRIS_E2E_RECORDER ""
#endif

namespace matris_e2e {
namespace {

// The recorder's file holds each argument, then its SIGPIPE disposition, each
// ended by a zero byte.
const std::string kRecorder = MATRIS_E2E_RECORDER;

// ---------------------------------------------------------------------------
// Replies and the command text they give.

struct ReplyCase {
  const char* name;
  std::string reply;                   // raw bytes after the eight element lines
  std::optional<std::string> command;  // nullopt: nothing is run
};

using matris_test::PrintTo;

class PauseReply : public ::testing::TestWithParam<ReplyCase> {
 protected:
  void check(StdinKind in, StdoutKind out) {
    const ReplyCase& c = GetParam();
    TempDir dir;
    RunRequest req;
    req.in = in;
    req.out = out;
    req.cwd = dir.path();
    req.env = {{"COMSPEC", kRecorder}, {"MATRIS_E2E_RECORD", dir.file("record")}};
    req.input = input_of(typed(kElementLines) + c.reply);
    RunResult r = run_matris(req);
    expect_exit(r, 0);
    EXPECT_EQ(r.out, kFullDialogue);
    EXPECT_EQ(r.err, "");
    bool ran = false;
    std::vector<std::string> fields = recorded_fields(dir.file("record"), &ran);
    if (!c.command) {
      EXPECT_FALSE(ran) << "a command ran with text '" << (fields.size() > 2 ? fields[2] : "") << "'";
    } else {
      ASSERT_TRUE(ran) << "no command ran";
      EXPECT_EQ(fields, (std::vector<std::string>{kRecorder, "-c", *c.command, "SIGPIPE=default"}));
    }
  }
};

class ConsolePauseReply : public PauseReply {};
class RedirectedPauseReply : public PauseReply {};

TEST_P(ConsolePauseReply, RunsTheTrimmedReply) { check(StdinKind::Terminal, StdoutKind::Terminal); }
TEST_P(RedirectedPauseReply, RunsTheTrimmedReply) { check(StdinKind::Pipe, StdoutKind::Pipe); }

const std::string k200 = [] {
  std::string s;
  for (int i = 0; i < 200; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}();

// At a console the reply is one read of 128 bytes less its last two, taken to
// be the line end: a longer line yields its first 126 characters.
INSTANTIATE_TEST_SUITE_P(Console, ConsolePauseReply,
                         ::testing::Values(ReplyCase{"Empty", "\n", std::nullopt},
                                           ReplyCase{"OneCharacter", "x\n", std::nullopt},
                                           ReplyCase{"OneCharacterThenBlanksAndTabs", "x \t \t\n", std::nullopt},
                                           ReplyCase{"CtrlZEnter", "\x16\x1a\n", std::nullopt},
                                           ReplyCase{"CtrlD", "\x04", std::nullopt},
                                           ReplyCase{"LeadingBlankKept", " x\n", std::string(" x")},
                                           ReplyCase{"TrailingBlanksAndTabTrimmed", "dir   \t\n", std::string("dir")},
                                           ReplyCase{"InnerBlanksAndTabsKept", "a b\t c \t \n", std::string("a b\t c")},
                                           ReplyCase{"Line126Whole", k200.substr(0, 126) + "\n", k200.substr(0, 126)},
                                           ReplyCase{"Line127Cut", k200.substr(0, 127) + "\n", k200.substr(0, 126)},
                                           ReplyCase{"Line200Cut", k200 + "\n", k200.substr(0, 126)}),
                         case_name);

// From a file or pipe the reply is the next line of the stream, up to 128 bytes.
INSTANTIATE_TEST_SUITE_P(Posix, RedirectedPauseReply,
                         ::testing::Values(ReplyCase{"Empty", "\n", std::nullopt},
                                           ReplyCase{"OneCharacter", "x\n", std::nullopt},
                                           ReplyCase{"OneCharacterThenBlanksAndTabs", "x \t \t\n", std::nullopt},
                                           ReplyCase{"LeadingBlankKept", " x\n", std::string(" x")},
                                           ReplyCase{"TrailingBlanksAndTabTrimmed", "ver   \t\n", std::string("ver")},
                                           ReplyCase{"CarriageReturnEndsReply", "ver\r\n", std::string("ver")},
                                           ReplyCase{"LastLineWithoutLineEnd", "ver", std::string("ver")},
                                           ReplyCase{"OnlyTheNextLine", "ver\nmore\n", std::string("ver")},
                                           ReplyCase{"Line200Cut", k200 + "\n", k200.substr(0, 128)}),
                         case_name);

// ---------------------------------------------------------------------------
// How the interpreter is found.

RunResult run_with_reply(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& reply, StdoutKind out = StdoutKind::Pipe) {
  RunRequest req;
  req.in = StdinKind::Pipe;
  req.out = out;
  req.cwd = dir.path();
  req.env = env;
  req.env.emplace_back("MATRIS_E2E_RECORD", dir.file("record"));
  req.input = input_of(typed(kElementLines) + reply + "\n");
  return run_matris(req);
}

TEST(PosixComspec, NameWithoutSlashIsTakenFromCurrentDirectoryAndPassedAsGiven) {
  TempDir dir;
  ASSERT_EQ(symlink(kRecorder.c_str(), dir.file("rec").c_str()), 0);
  RunResult r = run_with_reply(dir, {{"COMSPEC", "rec"}}, "echo hi");
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  bool ran = false;
  EXPECT_EQ(recorded_fields(dir.file("record"), &ran),
            (std::vector<std::string>{"rec", "-c", "echo hi", "SIGPIPE=default"}));
}

TEST(PosixComspec, VariableNameMatchesWithoutRegardToCase) {
  TempDir dir;
  RunResult r = run_with_reply(dir, {{"ComSpec", kRecorder}}, "echo hi");
  expect_exit(r, 0);
  bool ran = false;
  EXPECT_EQ(recorded_fields(dir.file("record"), &ran),
            (std::vector<std::string>{kRecorder, "-c", "echo hi", "SIGPIPE=default"}));
}

// A COMSPEC that cannot be started (missing, or not executable) gives way to
// /bin/sh, which sees itself named "/bin/sh" as $0.
TEST(PosixComspec, UnusableInterpreterFallsBackToBinSh) {
  struct Case {
    const char* name;
    std::string comspec_file;  // in the working directory
    bool make_file;            // false: the file does not exist
  };
  for (const Case& c : {Case{"missing", "no-such-shell", false}, Case{"not executable", "plain-file", true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.make_file) write_file(dir.file(c.comspec_file), "#!/bin/sh\nexit 0\n", 0644);
    RunResult r = run_with_reply(dir, {{"COMSPEC", dir.file(c.comspec_file)}}, "printf %s \"$0\" > zero.txt");
    expect_exit(r, 0);
    EXPECT_EQ(r.out, kFullDialogue);
    EXPECT_EQ(r.err, "");
    bool exists = false;
    EXPECT_EQ(read_file(dir.file("zero.txt"), &exists), "/bin/sh");
    EXPECT_TRUE(exists);
  }
}

// ---------------------------------------------------------------------------
// Real commands through /bin/sh when COMSPEC is unset. The program waits for
// the command, whose output lands between the pause message and the final
// line end; the command's status never becomes the program's.

struct ShellCase {
  const char* name;
  StdinKind in;
  StdoutKind out;
  std::string reply;
  std::string out_bytes;
  const char* file = nullptr;  // a file the command writes in the working directory
  const char* file_bytes = nullptr;
};

class Shell : public ::testing::TestWithParam<ShellCase> {};

TEST_P(Shell, CommandRunsAndProgramStatusStaysZero) {
  const ShellCase& c = GetParam();
  TempDir dir;
  RunRequest req;
  req.in = c.in;
  req.out = c.out;
  req.cwd = dir.path();
  req.input = input_of(typed(kElementLines) + c.reply + "\n");
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, c.out_bytes);
  EXPECT_EQ(r.err, "");
  if (c.file) {
    bool exists = false;
    EXPECT_EQ(read_file(dir.file(c.file), &exists), c.file_bytes);
    EXPECT_TRUE(exists);
  }
}

INSTANTIATE_TEST_SUITE_P(Posix, Shell,
                         ::testing::Values(ShellCase{"AppendToFile", StdinKind::Pipe, StdoutKind::Pipe,
                                                     "echo hello >> out.txt", kFullDialogue, "out.txt", "hello\n"},
                                           ShellCase{"OutputBeforeFinalLineEnd", StdinKind::File, StdoutKind::File,
                                                     "echo hello", kFullDialogueBeforeEnd + "hello\n" + kFinalLineEnd},
                                           ShellCase{"FailingCommand", StdinKind::Pipe, StdoutKind::Pipe, "exit 3",
                                                     kFullDialogue},
                                           ShellCase{"FailingCommandAtConsole", StdinKind::Terminal,
                                                     StdoutKind::Terminal, "exit 3", kFullDialogue},
                                           ShellCase{"OutputOnConsole", StdinKind::Terminal, StdoutKind::Terminal,
                                                     "echo hello", kFullDialogueBeforeEnd + "hello\n" + kFinalLineEnd}),
                         case_name);

// ---------------------------------------------------------------------------
// Ctrl+C: no handler, so the process dies by SIGINT at once, without the final
// line end and without a report.

struct InterruptCase {
  const char* name;
  std::string typed_first;
  std::string wait_for;  // Ctrl+C is typed once standard output shows this
  std::string out_bytes;
};

class ConsoleInterrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(ConsoleInterrupt, CtrlCKillsWithoutFinalLineEnd) {
  const InterruptCase& c = GetParam();
  RunRequest req;
  req.in = StdinKind::Terminal;
  req.out = StdoutKind::Terminal;
  req.input = {InputChunk{c.typed_first, ""}, InputChunk{"\x03", c.wait_for}};
  RunResult r = run_matris(req);
  ASSERT_TRUE(r.setup_error.empty()) << r.setup_error;
  EXPECT_FALSE(r.timed_out) << describe(r);
  EXPECT_TRUE(r.signaled) << describe(r);
  EXPECT_EQ(r.signal, SIGINT) << describe(r);
  EXPECT_EQ(r.out, c.out_bytes);
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleInterrupt,
    ::testing::Values(
        // The input statement has ended the prompt's line and waits for a key.
        InterruptCase{"AtFirstElement", "", kUpToFirstPrompt + "\r\n", kUpToFirstPrompt + "\r\n"},
        InterruptCase{"AtFourthElement", "1\n2\n3\n", kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n",
                      kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n"},
        InterruptCase{"AtPause", typed(kElementLines), kFullDialogueBeforeEnd, kFullDialogueBeforeEnd},
        InterruptCase{"WhileCommandRuns", typed(kElementLines) + "echo started; sleep 5\n",
                      kFullDialogueBeforeEnd + "started\n", kFullDialogueBeforeEnd + "started\n"}),
    case_name);

}  // namespace
}  // namespace matris_e2e
