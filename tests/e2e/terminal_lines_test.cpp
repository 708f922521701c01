// Lines typed at a terminal, in whatever mode the program finds it: a line
// that Ctrl+D ends right where a read request is full, and terminals that do
// not deliver lines (not in canonical mode: key by key, polling, raw), whose
// lines the program gathers itself. What is typed after the line stays on the
// terminal for the next reader, no read waits for typing only to drop it, and
// the terminal's mode after the run is the mode before it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "terminal_support.h"

namespace matris_e2e {
namespace {

// After a line that overflows at the first element, the same.
const std::string kAfterOverflow = kUpToFirstPrompt + "\r\n\r\n" + kAheadShown;

// ---------------------------------------------------------------------------
// Canonical mode, Ctrl+D right after the characters that fill the request
// (132 at an element, 128 at the pause, and after them the rest of a longer
// line in requests of 132): the report or the command comes at once, as with
// Enter, and the line typed next is the next reader's. The rows one character
// longer are the lines that a read of one byte more than the request would
// take as going on.

struct FullRequestCase {
  const char* name;
  std::string typed;  // the program's input, before the line typed ahead
  std::string out;
  std::string err;
};

using matris_test::PrintTo;

class ConsoleCtrlDAtFullRequest : public ::testing::TestWithParam<FullRequestCase> {};

TEST_P(ConsoleCtrlDAtFullRequest, EndsTheLineAtOnceAndLeavesTheNextOne) {
  const FullRequestCase& c = GetParam();
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, input_of(c.typed + "\x04" + kAheadLine));
  expect_run(run_matris(followed_by_shell(req)), 0, c.out, c.err);
}

std::string at_element(std::size_t length) { return long_line("1", 132, length); }
std::string at_pause(std::size_t length) { return typed(kElementLines) + long_line("echo ran", 128, length); }

INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleCtrlDAtFullRequest,
    ::testing::Values(FullRequestCase{"ElementLineOf132", at_element(132), kAfterOverflow, read_error(6407)},
                      FullRequestCase{"ElementLineOf264", at_element(264), kAfterOverflow, read_error(6407)},
                      FullRequestCase{"ElementLineOf133", at_element(133), kAfterOverflow, read_error(6407)},
                      FullRequestCase{"ElementLineOf265", at_element(265), kAfterOverflow, read_error(6407)},
                      FullRequestCase{"PauseLineOf128", at_pause(128), kAfterReply, ""},
                      FullRequestCase{"PauseLineOf260", at_pause(260), kAfterReply, ""},
                      FullRequestCase{"PauseLineOf129", at_pause(129), kAfterReply, ""}),
    case_name);

// ---------------------------------------------------------------------------
// A terminal that is not in canonical mode hands over each key as it comes.
// The program makes the lines: a CR or an LF ends one as Enter does (Enter
// is CR; the modes other than raw map it to LF), keys typed one by one make
// one line, lines pasted at once are one record each, and what follows the
// program's last line stays on the terminal. The mode is never changed.

struct ModeCase {
  const char* name;
  TerminalSetting setting;
};

// Who reads the terminal after the program.
enum class NextReader { None, Shell };

class ConsoleNotCanonical : public ::testing::TestWithParam<ModeCase> {
 protected:
  // Runs the program (followed by the shell of followed_by_shell) on a
  // terminal in the case's mode, and checks that the run left the mode as
  // it found it.
  RunResult run_typed(std::vector<InputChunk> input, NextReader next) {
    RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, std::move(input));
    req.terminal = GetParam().setting;
    RunResult r = run_matris(next == NextReader::Shell ? followed_by_shell(req) : req);
    EXPECT_EQ(r.stdin_mode_after, r.stdin_mode_before);
    return r;
  }
};

// 1 and 2 typed as separate keys, then Enter: one line, 12. The program's
// first read comes before any key (polling: a read that finds none).
TEST_P(ConsoleNotCanonical, KeysTypedOneByOneMakeOneLine) {
  RunResult r = run_typed({InputChunk{"1", prompt(1, 1)}, InputChunk{"2", "", 150}, InputChunk{"\r", "", 150},
                           InputChunk{entered({"2", "3", "4", "5", "6", "7", "8", ""}), "", 150}},
                          NextReader::None);
  expect_run(r, 0, transcript_with_rows(product_row(74, 88), product_row(43, 50)), "");
}

TEST_P(ConsoleNotCanonical, LinesPastedAtOnceAreOneRecordEach) {
  RunResult r = run_typed(input_of(entered(kElementLines) + entered({"echo ran"}) + kAheadLine), NextReader::Shell);
  expect_run(r, 0, kAfterReply, "");
}

// 131 characters and Enter fill the 132 bytes with the CR; 200 go past them.
TEST_P(ConsoleNotCanonical, LongLineReportsAndItsRestIsDropped) {
  for (std::size_t length : {131, 200}) {
    SCOPED_TRACE(length);
    expect_run(run_typed(input_of(entered({long_line("1", 132, length)}) + kAheadLine), NextReader::Shell), 0,
               kAfterOverflow, read_error(6407));
  }
}

// 0x04 is a byte of the line here, not the end of the input: 6101 at (1,2).
TEST_P(ConsoleNotCanonical, RunEndedByReportLeavesTheMode) {
  RunResult r = run_typed(input_of(entered({"1", "\x04"}) + kAheadLine), NextReader::Shell);
  expect_run(r, 0, kUpToFirstPrompt + "\r\n" + prompt(1, 2) + "\r\n" + kAheadShown, read_error(6101));
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleNotCanonical,
                         ::testing::Values(ModeCase{"KeyByKey", TerminalSetting::KeyByKey},
                                           ModeCase{"Polling", TerminalSetting::Polling},
                                           ModeCase{"Raw", TerminalSetting::Raw}),
                         case_name);

// Ctrl+C ends the run by its signal (the modes that keep the keyboard's
// signals), and the mode stays as it was.
class ConsoleNotCanonicalInterrupt : public ConsoleNotCanonical {};

TEST_P(ConsoleNotCanonicalInterrupt, RunEndedByCtrlCLeavesTheMode) {
  const std::string at_fourth = kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n";
  RunResult r = run_typed({InputChunk{entered({"1", "2", "3"}), ""}, InputChunk{"\x03", at_fourth}}, NextReader::None);
  ASSERT_TRUE(r.setup_error.empty()) << r.setup_error;
  EXPECT_FALSE(r.timed_out) << describe(r);
  EXPECT_TRUE(r.signaled) << describe(r);
  EXPECT_EQ(r.signal, SIGINT) << describe(r);
  EXPECT_EQ(r.out, at_fourth);
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleNotCanonicalInterrupt,
                         ::testing::Values(ModeCase{"KeyByKey", TerminalSetting::KeyByKey},
                                           ModeCase{"Polling", TerminalSetting::Polling}),
                         case_name);

// Raw, a pasted CR LF is one line end: the LF is no empty line, so the line
// after the eighth element is the reply, and it runs.
TEST(ConsoleRaw, CrLfPairIsOneLineEnd) {
  std::string pasted;
  for (const std::string& line : kElementLines) pasted += line + "\r\n";
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, input_of(pasted + "echo ran\r\n"));
  req.terminal = TerminalSetting::Raw;
  RunResult r = run_matris(req);
  expect_run(r, 0, kFullDialogueBeforeEnd + "ran\n" + kFinalLineEnd, "");
  EXPECT_EQ(r.stdin_mode_after, r.stdin_mode_before);
}

}  // namespace
}  // namespace matris_e2e
