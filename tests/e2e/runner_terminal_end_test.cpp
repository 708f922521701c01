// The runner's capture of a terminal: every byte the started process wrote
// before its end, and every byte that what it left behind writes to the
// terminal after it, and nothing the runner itself sent to find that end.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace matris_e2e {
namespace {

struct TerminalEndCase {
  const char* name;
  StdoutKind out;
  const char* fd;  // the standard descriptor of the terminal written to
  // Where those bytes appear.
  std::string RunResult::*capture;
};

class ConsoleRunnerTerminalEnd : public ::testing::TestWithParam<TerminalEndCase> {};

// The shell writes a line and exits; a subshell it leaves behind waits until
// the runner has reaped the shell (a process not reaped yet still answers
// kill -0), then writes. Both ignore the hang-up signal that the exit of the
// terminal's session leader sends, and write through descriptor 3, since the
// shell gives its subshell /dev/null as standard input.
TEST_P(ConsoleRunnerTerminalEnd, TakesTheLeftoverLinesAndNoEndMark) {
  const TerminalEndCase& c = GetParam();
  RunRequest req = request(StdinKind::Terminal, c.out, {});
  req.command = {"/bin/sh", "-c",
                 std::string("exec 3>&") + c.fd +
                     "; trap '' HUP; p=$$; (while kill -0 $p 2>/dev/null; do sleep 0.01; done; echo late >&3) & "
                     "echo early >&3"};
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.*c.capture, "early\nlate\n") << r.err;
  EXPECT_EQ(r.early_ends, "");
}

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleRunnerTerminalEnd,
    ::testing::Values(TerminalEndCase{"StdoutSharesTheTerminal", StdoutKind::Terminal, "1", &RunResult::out},
                      TerminalEndCase{"StdoutOnATerminalOfItsOwn", StdoutKind::SecondTerminal, "1", &RunResult::out},
                      TerminalEndCase{"StdinsTerminal", StdoutKind::Pipe, "0", &RunResult::stdin_terminal}),
    case_name);

}  // namespace
}  // namespace matris_e2e
