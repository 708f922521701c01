// The edges of a terminal on standard input: one that hangs up in the middle
// of a line, a canonical line that the end-of-line character ends at the
// longest length the terminal edits, a mode that another program changes
// during the run, and a character device that answers no terminal request,
// whatever its line ends.
// Whatever happens, a line the user did not end is never taken as one, and
// no line typed after the program's last one is taken from the next reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "terminal_support.h"

#ifndef MATRIS_E2E_SIGNAL_LAUNCHER
#define MATRIS_E2E_SIGNAL_LAUNCHER ""
#endif
#ifndef MATRIS_E2E_NO_TERMINAL_LAUNCHER
#define MATRIS_E2E_NO_TERMINAL_LAUNCHER ""
#endif

namespace matris_e2e {
namespace {

const std::string kSignalLauncher = MATRIS_E2E_SIGNAL_LAUNCHER;
const std::string kNoTerminalLauncher = MATRIS_E2E_NO_TERMINAL_LAUNCHER;

// Standard output up to the prompt for element (2,2) of the second matrix.
const std::string kUpToLastPrompt = kUpToFirstPrompt + kRestOfMatrixPrompts + kSecondMatrixPrompts;

// ---------------------------------------------------------------------------
// The terminal hangs up (its master closed, SIGHUP ignored as under nohup)
// while a line is half typed: in every mode the line is lost, as a
// canonical terminal loses it. At an element the read fails (6500); at the
// pause the reply is empty, and the half-typed command never runs.

struct HangUpCase {
  const char* name;
  TerminalSetting setting;
};

using matris_test::PrintTo;

class ConsoleHangUpMidLine : public ::testing::TestWithParam<HangUpCase> {
 protected:
  // The input, then a pause in which the program takes what it can, then
  // the hang-up; standard output on a pipe, so that only the input's
  // terminal hangs up.
  RunResult run_hung_up(std::vector<InputChunk> input, const TempDir& dir) {
    input.push_back(InputChunk{"", "", 300});
    RunRequest req = in_dir(request(StdinKind::Terminal, StdoutKind::Pipe, std::move(input)), dir);
    req.terminal = GetParam().setting;
    req.hang_up_after_input = true;
    req.command = with_program({kSignalLauncher, "-", "HUP"});
    return run_matris(req);
  }
};

TEST_P(ConsoleHangUpMidLine, AtAnElementFailsTheRead) {
  TempDir dir;
  std::vector<std::string> first_seven(kElementLines.begin(), kElementLines.end() - 1);
  RunResult r = run_hung_up({InputChunk{entered(first_seven), prompt(1, 1)}, InputChunk{"12", kUpToLastPrompt}}, dir);
  expect_run(r, 1, kUpToLastPrompt + kFinalLineEnd, read_error(6500));
}

TEST_P(ConsoleHangUpMidLine, AtThePauseRunsNoCommand) {
  TempDir dir;
  RunResult r = run_hung_up(
      {InputChunk{entered(kElementLines), prompt(1, 1)}, InputChunk{"echo ran > ran.txt", kPauseText}}, dir);
  expect_run(r, 0, kFullDialogueBeforeEnd + kFinalLineEnd, "");
  expect_no_file(dir.file("ran.txt"));
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleHangUpMidLine,
                         ::testing::Values(HangUpCase{"Canonical", TerminalSetting::Typing},
                                           HangUpCase{"KeyByKey", TerminalSetting::KeyByKey},
                                           HangUpCase{"Polling", TerminalSetting::Polling},
                                           HangUpCase{"Raw", TerminalSetting::Raw}),
                         case_name);

// ---------------------------------------------------------------------------
// A canonical line of 4095 characters (the most the terminal edits) ended by
// the end-of-line character '#': one read of 4096 bytes without an LF, and
// still the whole line. Its rest is dropped with it; the line typed after it
// is the next reader's.

TEST(ConsoleEolAtLongestLine, AtAnElementLeavesTheNextLine) {
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal,
                           {InputChunk{long_line("1", 132, 4095) + "#" + kAheadLine, prompt(1, 1)}});
  req.terminal = TerminalSetting::TypingWithEol;
  expect_run(run_matris(followed_by_shell(req)), 0, kUpToFirstPrompt + "\r\n\r\n" + kAheadShown, read_error(6407));
}

TEST(ConsoleEolAtLongestLine, AtThePauseLeavesTheNextLine) {
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal,
                           {InputChunk{typed(kElementLines), prompt(1, 1)},
                            InputChunk{long_line("echo ran", 128, 4095) + "#" + kAheadLine, kPauseText}});
  req.terminal = TerminalSetting::TypingWithEol;
  expect_run(run_matris(followed_by_shell(req)), 0, kAfterReply, "");
}

// ---------------------------------------------------------------------------
// Another program switches the terminal out of canonical mode (stty -icanon
// min 1) during the run. After the first element: the read of a line then
// brings all eight lines pasted at once. Each is a record of its own, the
// program gathers the lines after them itself, and the line typed after its
// last is the next reader's.

TEST(ConsoleModeChangedDuringRun, PastedLinesAreOneRecordEach) {
  std::vector<std::string> pasted(kElementLines.begin() + 1, kElementLines.end());
  pasted.emplace_back("echo ran");
  RunRequest req =
      request(StdinKind::Terminal, StdoutKind::Terminal,
              {InputChunk{"1\n", prompt(1, 1)}, InputChunk{typed(pasted), prompt(1, 2), 0, TerminalSetting::KeyByKey},
               InputChunk{kAheadLine, kPauseText, 100}});
  expect_run(run_matris(followed_by_shell(req)), 0, kAfterReply, "");
}

// The switch made while the program waits for the first element: the keys
// then come one read each, and the value typed key by key is still one
// line, 12, not a line of each key.
TEST(ConsoleModeChangedDuringRun, KeysTypedAfterTheSwitchMakeOneLine) {
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal,
                           {InputChunk{"1", prompt(1, 1), 0, TerminalSetting::KeyByKey}, InputChunk{"2\n", "", 200},
                            InputChunk{kInputAfterFirstElement, "", 200}});
  expect_run(run_matris(req), 0, probe_transcript(12), "");
}

// An LF quoted into a canonical line (Ctrl+V, LF) brings bytes behind an LF
// too, but the terminal still edits lines: the line stays one record, and
// Ctrl+D on the empty line of the reply is still the end of the input.
TEST(ConsoleModeChangedDuringRun, QuotedLfInACanonicalLineIsNoSwitch) {
  std::vector<std::string> rest(kElementLines.begin() + 1, kElementLines.end());
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, input_of("1\x16\n9\n" + typed(rest) + "\x04"));
  expect_run(run_matris(req), 0, kFullDialogueBeforeEnd + kFinalLineEnd, "");
}

// ---------------------------------------------------------------------------
// A character device that is no terminal (every terminal request refused)
// hands over its lines as they come, ended by LF alone: the reply keeps its
// last character.

TEST(ConsoleDeviceNoTerminal, ReplyKeepsItsLastCharacter) {
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Terminal, input_of(typed(kElementLines) + "echo ran\n"));
  req.command = with_program({kNoTerminalLauncher});
  RunResult r = run_matris(req);
  if (r.exited && r.exit_code == 125 && r.err.find("cannot be refused") != std::string::npos) {
    GTEST_SKIP() << r.err;
  }
  expect_run(r, 0, kFullDialogueBeforeEnd + "ran\n" + kFinalLineEnd, "");
}

// Such a device in raw mode hands over each line as typed, ended by CR
// alone or by CR LF, one line per read when each is typed after its prompt
// (standard output on a pipe, so that each prompt's output is known): the
// reply loses only its line end.
class ConsoleDeviceNoTerminalLineEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleDeviceNoTerminalLineEnd, ReplyKeepsItsLastCharacter) {
  const std::string line_end = GetParam();
  std::vector<InputChunk> input;
  std::string shown = kUpToFirstPrompt;
  for (std::size_t k = 0; k < kElementLines.size(); ++k) {
    input.push_back(InputChunk{kElementLines[k] + line_end, shown});
    shown += (k == 3 ? "\r\n\r\n" + kSecondMatrixHeading : "") + "\r\n" + element_prompt(k + 1);
  }
  input.push_back(InputChunk{"echo ran" + line_end, kPauseText});
  RunRequest req = request(StdinKind::Terminal, StdoutKind::Pipe, input);
  req.terminal = TerminalSetting::Raw;
  req.command = with_program({kNoTerminalLauncher});
  RunResult r = run_matris(req);
  if (r.exited && r.exit_code == 125 && r.err.find("cannot be refused") != std::string::npos) {
    GTEST_SKIP() << r.err;
  }
  expect_run(r, 0, kFullDialogueBeforeEnd + "ran\n" + kFinalLineEnd, "");
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleDeviceNoTerminalLineEnd, ::testing::Values("\r", "\r\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "\r" ? "CrAlone" : "CrLf";
                         });

}  // namespace
}  // namespace matris_e2e
