// matris.exe at a Wine console whose line input is off (a parent turned
// ENABLE_LINE_INPUT off, through handle_launcher.exe): the console hands
// over every key typed so far, CR for Enter and no LF, and the program makes
// one record of each typed line, as the Linux program does at a terminal
// that does not edit lines (stty -icanon); the keys typed after the last
// line the program reads stay for the next reader (the launcher's read).
//
// Under Wine the console gets its keys from a pseudo-terminal in raw mode;
// with line input off it echoes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "windows_support.h"

namespace matris_e2e {
namespace {

namespace fs = std::filesystem;

using matris_test::PrintTo;

// How the lines are typed: all at once before the program's first read, or
// each a while after the one before.
enum class Typing { Ahead, Slowly };

struct UnlinedCase {
  const char* name;
  Typing typing;
  std::vector<std::string> lines;  // each typed with Enter (CR), the reply at the pause last
  int code;
  std::string err_bytes;
  std::string shown;  // what the console shows, as visible_text gives it
  // The native nearest kind: the mode of the terminal the Linux program
  // reads the same keys at.
  TerminalSetting native;
};

// Read by the next reader, typed after the lines.
const std::string kAheadLine = "for-the-next-reader\r";

std::vector<std::string> with_reply(std::vector<std::string> lines, const std::string& reply) {
  lines.push_back(reply);
  return lines;
}

// Each of `lines` and Enter.
std::string typed_line_ends(const std::vector<std::string>& lines) {
  std::string keys;
  for (const std::string& line : lines) keys += line + "\r";
  return keys;
}

std::vector<InputChunk> typed_keys(const UnlinedCase& c, const std::string& after) {
  std::vector<InputChunk> chunks;
  for (const std::string& line : c.lines) {
    if (c.typing == Typing::Ahead && !chunks.empty()) {
      chunks.back().bytes += line + "\r";
    } else {
      chunks.push_back(InputChunk{line + "\r", "", chunks.empty() ? 0 : 300});
    }
  }
  if (c.typing == Typing::Ahead) {
    chunks.back().bytes += after;
  } else if (!after.empty()) {
    chunks.push_back(InputChunk{after, "", 500});
  }
  return chunks;
}

class WindowsConsoleWithoutLineInput : public UnderWine<UnlinedCase> {};

TEST_P(WindowsConsoleWithoutLineInput, EachTypedLineIsOneRecord) {
  const UnlinedCase& c = GetParam();
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  TempDir dir;
  RunRequest req = in_dir(request(StdinKind::Terminal, StdoutKind::Terminal, typed_keys(c, kAheadLine)), dir);
  req.terminal = TerminalSetting::Raw;
  req.command = launched_command("console-without-line-input", "inherit", {"read-line"});
  RunResult on_wine = run_matris(req);
  expect_exit(on_wine, c.code);
  EXPECT_EQ(on_wine.err, c.err_bytes);
  EXPECT_EQ(visible_text(on_wine.out), visible_text(c.shown));
  expect_file(dir.file("next-line.txt"), kAheadLine);

  // The Linux program at the nearest terminal, the same keys typed: the
  // same status and report, and the same product where there is one.
  const std::string native_program = linux_program();
  ASSERT_FALSE(native_program.empty()) << "the tests were built without the Linux program";
  RunRequest native = request(StdinKind::Terminal, StdoutKind::Terminal, typed_keys(c, ""));
  native.terminal = c.native;
  native.command = {native_program};
  RunResult on_linux = run_matris(native);
  expect_exit(on_linux, c.code);
  EXPECT_EQ(on_linux.err, c.err_bytes);
  for (const std::string& row : {kReferenceRow1, kReferenceRow2}) {
    EXPECT_EQ(on_linux.out.find(row) != std::string::npos, c.shown.find(row) != std::string::npos) << row;
  }
}

// Ctrl+Z alone on a line is the end of the input, as at a console that
// edits lines; natively it is a byte of the line only where the terminal
// makes no signal of it (raw).
INSTANTIATE_TEST_SUITE_P(Windows, WindowsConsoleWithoutLineInput,
                         ::testing::Values(UnlinedCase{"TypedAhead", Typing::Ahead, with_reply(kElementLines, ""), 0,
                                                       "", kFullDialogue, TerminalSetting::KeyByKey},
                                           UnlinedCase{"TypedSlowly", Typing::Slowly, with_reply(kElementLines, ""), 0,
                                                       "", kFullDialogue, TerminalSetting::KeyByKey},
                                           UnlinedCase{"CtrlZLineTypedAhead",
                                                       Typing::Ahead,
                                                       {"1", "\x1a"},
                                                       1,
                                                       read_error(6501),
                                                       kUpToFirstPrompt + "\r\n" + prompt(1, 2) + "\r\n\r\n",
                                                       TerminalSetting::Raw}),
                         case_name);

// The reply's command (the recorder, reading once) gets the line typed
// after the reply, typed ahead with all the others: the program took no key
// past the reply's Enter.
TEST(WindowsConsoleWithoutLineInputReply, CommandGetsTheLineTypedAfterTheReply) {
  if (!under_wine()) GTEST_SKIP() << "matris.exe runs only under Wine: set MATRIS_LAUNCHER=wine";
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  ASSERT_FALSE(recorder_exe().empty()) << "MATRIS_WINDOWS_RECORDER names no command_line_recorder.exe";
  TempDir dir;
  fs::copy_file(recorder_exe(), dir.file("rec.exe"));
  const std::string rec = windows_path(dir.file("rec.exe"));
  RunRequest req = in_dir(
      request(StdinKind::Terminal, StdoutKind::Terminal,
              {InputChunk{typed_line_ends(with_reply(kElementLines, "run it")) + "for-the-command\r", ""}}),
      dir,
      {{"COMSPEC", rec}, {"MATRIS_E2E_RECORD", windows_path(dir.file("record"))}, {"MATRIS_E2E_RECORDER_READ", "1"}});
  req.terminal = TerminalSetting::Raw;
  req.command = launched_command("console-without-line-input", "inherit");
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.err, "");
  expect_recorded(dir.file("record"),
                  std::vector<std::string>{interpreter_command_line(rec, "run it"), rec, "for-the-command\r"});
}

}  // namespace
}  // namespace matris_e2e
