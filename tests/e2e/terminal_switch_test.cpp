// A terminal whose mode another program switches back to canonical (line)
// mode during the run: the lines typed after the switch keep line mode's
// rules from the next line on, Ctrl+D among them. The program asks the mode
// where each line begins at the terminal and never sets it.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "terminal_support.h"

namespace matris_e2e {
namespace {

// Standard output through the prompt for element (1,1) of the second matrix.
const std::string kUpToSecondMatrix =
    kUpToFirstMatrixLastPrompt + "\r\n\r\n" + kSecondMatrixHeading + "\r\n" + prompt(1, 1);

struct StartCase {
  const char* name;
  TerminalSetting setting;  // the mode at the start, not canonical
};

using matris_test::PrintTo;

class ConsoleSwitchedBackToLineMode : public ::testing::TestWithParam<StartCase> {
 protected:
  // Started in the case's mode: the first three elements typed key by key,
  // then, at the prompt for (2,2), the terminal switched to canonical mode
  // and the rest typed there.
  static RunRequest switched_at_first_matrix_last_prompt(std::vector<InputChunk> after_switch) {
    std::vector<InputChunk> input = {InputChunk{typed({"1", "2", "3"}), prompt(1, 1)}};
    after_switch.front().mode_first = TerminalSetting::Typing;
    for (InputChunk& chunk : after_switch) input.push_back(std::move(chunk));
    RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, std::move(input));
    req.terminal = GetParam().setting;
    return followed_by_shell(req);
  }
};

// 5 and Ctrl+D at B(1,1) ends that line as Enter does: B(1,1) is 5, not the
// 56 that a line gathered key by key makes of it (a read of one byte in
// canonical mode drops the end-of-file mark after the byte it takes), and the
// line typed after the reply stays for the next reader.
TEST_P(ConsoleSwitchedBackToLineMode, CtrlDEndsALineAsInLineMode) {
  RunRequest req = switched_at_first_matrix_last_prompt(
      {InputChunk{"4\n5\x04" + typed({"6", "7", "8", "echo ran"}) + kAheadLine, kUpToFirstMatrixLastPrompt}});
  RunResult r = run_matris(req);
  expect_run(r, 0, kAfterReply, "");
  EXPECT_EQ(r.stdin_mode_after.local_flags, r.stdin_mode_before.local_flags | ICANON);
}

// Ctrl+D on an empty line at B(1,1) is the end of the input: 6501 there, not
// a key that a terminal set to return without a byte (min 0) is waited past.
TEST_P(ConsoleSwitchedBackToLineMode, CtrlDOnAnEmptyLineEndsTheInput) {
  RunRequest req = switched_at_first_matrix_last_prompt(
      {InputChunk{"4\n", kUpToFirstMatrixLastPrompt}, InputChunk{"\x04" + kAheadLine, kUpToSecondMatrix}});
  expect_run(run_matris(req), 0, kUpToSecondMatrix + "\r\n\r\n" + kAheadShown, read_error(6501));
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleSwitchedBackToLineMode,
                         ::testing::Values(StartCase{"KeyByKey", TerminalSetting::KeyByKey},
                                           StartCase{"Polling", TerminalSetting::Polling}),
                         case_name);

}  // namespace
}  // namespace matris_e2e
