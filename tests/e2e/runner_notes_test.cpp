// The runner's note of a stream that reached its end before the started
// process ended: an end that the process's own exit makes is never noted,
// and a stream that the process closes while it goes on always is.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace matris_e2e {
namespace {

// A shell that is its terminal's session leader writes a line and exits; its
// exit closes the terminal and standard error, and the runner reads those
// ends before, while or after the process is reaped. Run many times, so that
// the ends meet the exit at each of its steps.
TEST(ConsoleRunnerNotes, EndsMadeByTheExitAreNotNoted) {
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, {});
  req.command = {"/bin/sh", "-c", "echo done"};
  for (int run = 0; run < 300; ++run) {
    RunResult r = run_matris(req);
    ASSERT_EQ(r.out, "done\n") << describe(r);
    ASSERT_EQ(r.early_ends, "") << "run " << run;
  }
}

// Standard error closed, then the shell waits for a line that is typed only
// once its "ready" has been read: the end is read while the process goes on.
TEST(ConsoleRunnerNotes, AStreamClosedWhileTheProcessGoesOnIsNoted) {
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, {InputChunk{"go\n", "ready\n"}});
  req.command = {"/bin/sh", "-c", "exec 2>&-; echo ready; IFS= read -r line; echo \"got=$line\""};
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, "ready\ngot=go\n");
  EXPECT_EQ(r.early_ends, "standard error ended while the run went on, after 0 bytes: a read gave 0\n");
}

}  // namespace
}  // namespace matris_e2e
