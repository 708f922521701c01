// The closing pause: which replies run a command, the exact argument vector
// the command interpreter receives, the fallback to /bin/sh and real commands.
// Ctrl+C while the program waits is in fault_test.cpp.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e_support.h"

namespace matris_e2e {
namespace {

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
    RunResult r =
        run_matris(in_dir(request(in, out, input_of(typed(kElementLines) + c.reply)), dir, recorder_env(dir)));
    expect_exit(r, 0);
    EXPECT_EQ(r.out, kFullDialogue);
    EXPECT_EQ(r.err, "");
    std::optional<std::vector<std::string>> recorded;
    if (c.command) recorded = recorded_run(kRecorder, *c.command);
    expect_recorded(dir.file("record"), recorded);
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

// A run from a pipe whose reply is `reply`, recording in `dir`.
RunResult run_with_reply(const TempDir& dir, Env env, const std::string& reply) {
  env.emplace_back("MATRIS_E2E_RECORD", dir.file("record"));
  return run_matris(reply_request(dir, StdinKind::Pipe, StdoutKind::Pipe, reply, std::move(env)));
}

TEST(PosixComspec, NameWithoutSlashIsTakenFromCurrentDirectoryAndPassedAsGiven) {
  TempDir dir;
  ASSERT_EQ(symlink(kRecorder.c_str(), dir.file("rec").c_str()), 0);
  RunResult r = run_with_reply(dir, {{"COMSPEC", "rec"}}, "echo hi");
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  expect_recorded(dir.file("record"), recorded_run("rec", "echo hi"));
}

TEST(PosixComspec, VariableNameMatchesWithoutRegardToCase) {
  TempDir dir;
  RunResult r = run_with_reply(dir, {{"ComSpec", kRecorder}}, "echo hi");
  expect_exit(r, 0);
  expect_recorded(dir.file("record"), recorded_run(kRecorder, "echo hi"));
}

// A COMSPEC that cannot be started (missing, or not executable) gives way to
// /bin/sh, which sees itself named "/bin/sh" as $0. Under an emulator whose
// posix_spawn cannot report a failed exec, the file that is not executable
// is taken as started, and /bin/sh never runs: that one check is left out.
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
    RunResult r = run_with_reply(dir, {{"COMSPEC", dir.file(c.comspec_file)}}, kShellNameReply);
    expect_exit(r, 0);
    EXPECT_EQ(r.out, kFullDialogue);
    EXPECT_EQ(r.err, "");
    const bool left_out = c.make_file && emulator_shows(EmulatorLimit::SpawnReportsExecFailure);
    if (!left_out) expect_file(dir.file("zero.txt"), "/bin/sh");
  }
}

// ---------------------------------------------------------------------------
// Real commands through /bin/sh when COMSPEC is unset.

class Shell : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Shell, CommandRunsAndProgramStatusStaysZero) { expect_command_runs(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Posix, Shell,
    ::testing::Values(
        CommandCase{"AppendToFile",
                    StdinKind::Pipe,
                    StdoutKind::Pipe,
                    {},
                    "echo hello >> out.txt",
                    kFullDialogue,
                    "out.txt",
                    "hello\n"},
        CommandCase{"OutputBeforeFinalLineEnd",
                    StdinKind::File,
                    StdoutKind::File,
                    {},
                    "echo hello",
                    kFullDialogueBeforeEnd + "hello\n" + kFinalLineEnd},
        CommandCase{"FailingCommand", StdinKind::Pipe, StdoutKind::Pipe, {}, "exit 3", kFullDialogue},
        CommandCase{"FailingCommandAtConsole", StdinKind::Terminal, StdoutKind::Terminal, {}, "exit 3", kFullDialogue},
        CommandCase{"OutputOnConsole",
                    StdinKind::Terminal,
                    StdoutKind::Terminal,
                    {},
                    "echo hello",
                    kFullDialogueBeforeEnd + "hello\n" + kFinalLineEnd}),
    case_name);

}  // namespace
}  // namespace matris_e2e
