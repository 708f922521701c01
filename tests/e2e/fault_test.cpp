// Faults from outside the program: Ctrl+C while the program waits, and the
// command escape, which must hand the interpreter nothing but the reply and
// must find the interpreter only where the platform says. Standard handles
// that refuse or lose what is written are rows of the run-error table
// (errors_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e_support.h"

namespace matris_e2e {
namespace {

// ---------------------------------------------------------------------------
// Ctrl+C (and Ctrl+\, the terminal's other interrupting key) on the terminal
// of standard input: no handler, so the process dies by the signal at once,
// without the final line end and without a report. A separate output unit
// (output to a pipe) keeps its line open, and the line end that termination
// would owe it is never written.

struct InterruptCase {
  const char* name;
  StdoutKind out;
  std::string typed_first;
  std::string wait_for;  // the key is typed once standard output shows this
  std::string out_bytes;
  char key = '\x03';  // Ctrl+C; Ctrl+\ stands for Ctrl+Break
  int signal = SIGINT;
};

using matris_test::PrintTo;

class ConsoleInterrupt : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(ConsoleInterrupt, KillsWithoutFinalLineEnd) {
  const InterruptCase& c = GetParam();
  RunResult r = run_matris(request(StdinKind::Terminal, c.out,
                                   {InputChunk{c.typed_first, ""}, InputChunk{std::string(1, c.key), c.wait_for}}));
  ASSERT_TRUE(r.setup_error.empty()) << r.setup_error;
  EXPECT_FALSE(r.timed_out) << describe(r);
  EXPECT_TRUE(r.signaled) << describe(r);
  EXPECT_EQ(r.signal, c.signal) << describe(r);
  EXPECT_EQ(r.out, c.out_bytes);
  // An emulator may write its own line when the program ends by SIGQUIT.
  if (c.signal != SIGQUIT || !emulator_shows(EmulatorLimit::QuitLeavesNoOutput)) {
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(r.stdin_terminal, "");
}

const StdoutKind kTerminal = StdoutKind::Terminal;
const StdoutKind kPipe = StdoutKind::Pipe;
// On the shared unit the input statement has ended the prompt's line.
const std::string kAtFirstElement = kUpToFirstPrompt + "\r\n";
const std::string kAtFourthElement = kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n";
const std::string kCommandStarted = kFullDialogueBeforeEnd + "started\n";
const std::string kStartingCommand = typed(kElementLines) + "echo started; sleep 5\n";

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleInterrupt,
    ::testing::Values(
        InterruptCase{"AtFirstElement", kTerminal, "", kAtFirstElement, kAtFirstElement},
        InterruptCase{"AtFourthElement", kTerminal, "1\n2\n3\n", kAtFourthElement, kAtFourthElement},
        InterruptCase{"AtPause", kTerminal, typed(kElementLines), kFullDialogueBeforeEnd, kFullDialogueBeforeEnd},
        InterruptCase{"WhileCommandRuns", kTerminal, kStartingCommand, kCommandStarted, kCommandStarted},
        InterruptCase{"AtFirstElementOutputToPipe", kPipe, "", kUpToFirstPrompt, kUpToFirstPrompt},
        InterruptCase{"CtrlBackslashAtFirstElementOutputToPipe", kPipe, "", kUpToFirstPrompt, kUpToFirstPrompt, '\x1c',
                      SIGQUIT},
        InterruptCase{"CtrlBackslashAtPauseOutputToPipe", kPipe, typed(kElementLines), kFullDialogueBeforeEnd,
                      kFullDialogueBeforeEnd, '\x1c', SIGQUIT},
        InterruptCase{"AtPauseOutputToPipe", kPipe, typed(kElementLines), kFullDialogueBeforeEnd,
                      kFullDialogueBeforeEnd},
        InterruptCase{"WhileCommandRunsOutputToPipe", kPipe, kStartingCommand, kCommandStarted, kCommandStarted}),
    case_name);

// A command that ignores Ctrl+C and goes on running: the program does not
// wait for it, but ends at once by the interruption.
TEST(ConsoleInterruptCommand, ProgramDoesNotOutliveTheInterruption) {
  for (StdoutKind out : {StdoutKind::Terminal, StdoutKind::Pipe}) {
    SCOPED_TRACE(stdout_name(out));
    RunRequest req;
    req.in = StdinKind::Terminal;
    req.out = out;
    // The command lets go of the standard handles, so that only the
    // program holds them.
    const std::string command = "trap '' INT; echo started; exec sleep 6 </dev/null >/dev/null 2>&1";
    req.input = {InputChunk{typed(kElementLines) + command + "\n", ""}, InputChunk{"\x03", kCommandStarted}};
    auto start = std::chrono::steady_clock::now();
    RunResult r = run_matris(req);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(r.setup_error.empty()) << r.setup_error;
    EXPECT_TRUE(r.signaled) << describe(r);
    EXPECT_EQ(r.signal, SIGINT) << describe(r);
    EXPECT_EQ(r.out, kCommandStarted);
    EXPECT_LT(seconds, 4.0);
  }
}

// ---------------------------------------------------------------------------
// The command escape: the interpreter gets its name, the switch and the reply
// as one argument, exactly; nothing else of the input reaches it.

struct EscapeCase {
  const char* name;
  std::string last_element_line;  // the line typed for element (2,2) of the second matrix
  std::string reply;              // the reply line, without its line end
  std::string after;              // lines after the reply
  std::string command;            // the command text the interpreter receives
};

const std::string kShellWords = "a;b|c&&d $HOME `e` 'f g' \"h\" \\i > j * ?";

const std::vector<EscapeCase> kEscapeCases = {
    {"RestOfLastElementLineStaysBehind", "8 echo 9 10", "ver", "", "ver"},
    {"LaterLinesStayBehind", "8", "ver", "echo more\nand more\n", "ver"},
    {"ShellWordsPassedAsOneArgument", "8", kShellWords, "", kShellWords},
    {"HighBytesPassedUnchanged", "8", "x \xC3\xA7 \x80\xFF", "", "x \xC3\xA7 \x80\xFF"},
    // An argument of the interpreter ends at a zero byte, as a command line does.
    {"ZeroByteEndsTheCommand", "8", std::string("ab\0cd", 5), "", "ab"},
};

class Escape : public ::testing::TestWithParam<EscapeCase> {
 protected:
  void check(StdinKind in, StdoutKind out) {
    const EscapeCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> lines(kElementLines.begin(), kElementLines.end() - 1);
    lines.push_back(c.last_element_line);
    std::string input = typed(lines) + c.reply + "\n" + c.after;
    if (in == StdinKind::Terminal) input = for_terminal(input);
    RunResult r = run_matris(in_dir(request(in, out, input_of(input)), dir, recorder_env(dir)));
    expect_exit(r, 0);
    EXPECT_EQ(r.out, kFullDialogue);
    EXPECT_EQ(r.err, "");
    expect_recorded(dir.file("record"), recorded_run(kRecorder, c.command));
  }
};

class ConsoleEscape : public Escape {};
class PosixEscape : public Escape {};

TEST_P(ConsoleEscape, InterpreterGetsOnlyTheReply) { check(StdinKind::Terminal, StdoutKind::Terminal); }
TEST_P(PosixEscape, InterpreterGetsOnlyTheReply) { check(StdinKind::Pipe, StdoutKind::Pipe); }

INSTANTIATE_TEST_SUITE_P(Console, ConsoleEscape, ::testing::ValuesIn(kEscapeCases), case_name);
INSTANTIATE_TEST_SUITE_P(Posix, PosixEscape, ::testing::ValuesIn(kEscapeCases), case_name);

// Files that a search of the current directory or of PATH would find, each
// recording that it was run. The default interpreter is /bin/sh as it stands:
// none of them may run, whatever PATH holds.
TEST(PosixEscapeInterpreter, DefaultIsBinShNeverAPlantedFile) {
  struct Case {
    const char* name;
    std::optional<std::string> comspec;  // nullopt: not set
  };
  const Case cases[] = {
      {"COMSPEC unset", std::nullopt},
      {"COMSPEC missing", std::string("/nonexistent/shell")},
      {"COMSPEC empty", std::string("")},
      {"COMSPEC a directory", std::string("/")},
  };
  const char* const planted[] = {"sh", "cmd", "cmd.exe", "command.com", "sh.exe", "bin/sh"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
    for (const char* name : planted) {
      ASSERT_EQ(symlink(kRecorder.c_str(), dir.file(name).c_str()), 0) << name;
    }
    const char* path = std::getenv("PATH");
    Env env = {{"MATRIS_E2E_RECORD", dir.file("record")},
               {"PATH", dir.path() + ":.::" + dir.file("bin") + ":" + (path ? path : "/usr/bin:/bin")}};
    if (c.comspec) env.emplace_back("COMSPEC", *c.comspec);
    RunResult r = run_matris(reply_request(dir, StdinKind::Pipe, StdoutKind::Pipe, kShellNameReply, env));
    expect_exit(r, 0);
    EXPECT_EQ(r.out, kFullDialogue);
    EXPECT_EQ(r.err, "");
    expect_recorded(dir.file("record"), std::nullopt);
    expect_file(dir.file("zero.txt"), "/bin/sh");
  }
}

}  // namespace
}  // namespace matris_e2e
