// matris.exe at Wine's console, through a pseudo-terminal: the dialogue,
// errors typed at the console, and long replies at the pause.
//
// Wine's console puts the terminal in raw mode at its first read (the test
// starts it raw, so that keys typed before are not turned into LF): Enter is
// CR. It echoes and adds escape sequences of its own, so only the visible
// text is compared, without the blanks at the end of a line, which it does
// not draw.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "windows_support.h"

namespace matris_e2e {
namespace {

namespace fs = std::filesystem;

using matris_test::PrintTo;

// ---------------------------------------------------------------------------
// The dialogue at Wine's console, through a pseudo-terminal. Wine's console
// echoes what is typed and draws with escape sequences of its own, so the
// test compares the text that shows (visible_text).

// Wine's console echoes a control character as a caret and a letter (Ctrl+Z
// as ^Z) and draws a line in rows of 80 columns (the pseudo-terminal has no
// size of its own).
std::string echo_of(const std::string& typed_line) {
  std::string shown;
  for (char ch : typed_line) {
    if (static_cast<unsigned char>(ch) < 0x20) {
      shown += '^';
      shown += static_cast<char>(ch + '@');
    } else {
      shown += ch;
    }
  }
  constexpr std::size_t kColumns = 80;
  for (std::size_t at = kColumns; at < shown.size(); at += kColumns + 2) shown.insert(at, "\r\n");
  return shown;
}

// What the console shows of a dialogue in which `elements` are typed, each
// echoed on the line below its prompt, and then `reply`: the output as the
// program writes it, with every echo in place.
std::string shown_at_console(const std::vector<std::string>& elements, const std::string& row1, const std::string& row2,
                             const std::string& reply, const std::string& command_output) {
  std::string out = transcript_with_rows(row1, row2);
  std::size_t at = 0;
  for (std::size_t k = 0; k < elements.size(); ++k) {
    const std::string shown = element_prompt(k);
    at = out.find(shown, at);
    if (at == std::string::npos) return "<fewer prompts than elements>";
    at += shown.size();
    const std::string echo = "\r\n" + echo_of(elements[k]);
    out.insert(at, echo);
    at += echo.size();
  }
  at = out.find(kPauseMessage);
  if (at == std::string::npos) return "<no pause message>";
  out.insert(at + kPauseMessage.size(), echo_of(reply) + "\r\n" + command_output);
  return visible_text(out);
}

struct ConsoleCase {
  const char* name;
  std::vector<std::string> elements;
  std::string row1;
  std::string row2;
  std::string reply;
  std::string command_output;  // what the reply's command writes
};

class WindowsConsole : public UnderWine<ConsoleCase> {};

TEST_P(WindowsConsole, ShowsBannerPromptsAndProduct) {
  const ConsoleCase& c = GetParam();
  TempDir dir;
  RunRequest req = console_request(dir, c.elements);
  type_at_pause(req, c.reply);
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(visible_text(r.out), shown_at_console(c.elements, c.row1, c.row2, c.reply, c.command_output));
  EXPECT_EQ(r.err, "");
}

// The probe's elements, `first` typed for element (1,1).
std::vector<std::string> probe_elements(const std::string& first) {
  std::vector<std::string> elements = {first};
  elements.insert(elements.end(), kElementsAfterFirst.begin(), kElementsAfterFirst.end());
  return elements;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsConsole,
    ::testing::Values(ConsoleCase{"Reference", kElementLines, kReferenceRow1, kReferenceRow2, "", ""},
                      ConsoleCase{"ValueSyntaxAndWrapAround",
                                  {"16#7FFFFFFF", " -3 ", "5,9", "3*7", "2", "+13", "-17", "19"},
                                  product_row(49, 2147483578),
                                  product_row(-109, 198),
                                  "",
                                  ""},
                      ConsoleCase{"ReplyRunsCmd", kElementLines, kReferenceRow1, kReferenceRow2, "echo hello",
                                  "hello\r\n"},
                      ConsoleCase{"CtrlZInsideAValueEndsIt",
                                  probe_elements("12\x1a"
                                                 "34"),
                                  probe_first_row(12), kProbeSecondRow, "", ""},
                      ConsoleCase{"LineOf130CharactersReadWhole", probe_elements(std::string(125, ' ') + "12345"),
                                  probe_first_row(12345), kProbeSecondRow, "", ""},
                      ConsoleCase{"CtrlZReplyIsEmpty", kElementLines, kReferenceRow1, kReferenceRow2, "\x1a", ""}),
    case_name);

// ---------------------------------------------------------------------------
// Errors typed at Wine's console: the report on standard error, byte for
// byte, and status 1. What the console shows is the prompt, the typed line
// and the line end that termination writes.

struct ConsoleErrorCase {
  const char* name;
  std::string line;  // typed at the first element prompt, then Enter
  std::string err_bytes;
};

class WindowsConsoleError : public UnderWine<ConsoleErrorCase> {};

TEST_P(WindowsConsoleError, ReportsAndEndsWithStatusOne) {
  const ConsoleErrorCase& c = GetParam();
  TempDir dir;
  RunResult r = run_matris(console_request(dir, {c.line}));
  expect_exit(r, 1);
  EXPECT_EQ(r.err, c.err_bytes);
  EXPECT_EQ(visible_text(r.out), visible_text(kUpToFirstPrompt + "\r\n" + echo_of(c.line) + "\r\n\r\n"));
}

// The program started by handle_launcher.exe, which then reads the console's
// next line as a shell would: the line typed after the failing one reaches
// the launcher whole, and nothing of the failing line is left for it.
TEST_P(WindowsConsoleError, LineTypedAfterIsLeftWholeForTheNextReader) {
  const ConsoleErrorCase& c = GetParam();
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  TempDir dir;
  // Both lines typed at once: the second waits in the console's buffer.
  RunRequest req = console_request(dir, {c.line + "\r" + "for-the-shell"});
  req.command = launched_command("inherit", "inherit", {"read-line"});
  RunResult r = run_matris(req);
  expect_exit(r, 1);
  EXPECT_EQ(r.err, c.err_bytes);
  expect_file(dir.file("next-line.txt"), "for-the-shell\r\n");
}

// Wine's console delivers Ctrl+Z as the byte 0x1A, before CR LF; a line of
// 131 characters fills the 132-byte read with its CR, the LF left behind; a
// line of 200 leaves 68 characters and its CR LF behind.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsConsoleError,
    ::testing::Values(ConsoleErrorCase{"CtrlZEnter", "\x1a", read_error(6501)},
                      ConsoleErrorCase{"DigitsThenCtrlZEnter", "12\x1a", read_error(6501)},
                      ConsoleErrorCase{"LineOf131Characters", std::string(126, ' ') + "12345", read_error(6407)},
                      ConsoleErrorCase{"LineOf200Characters", std::string(195, ' ') + "12345", read_error(6407)}),
    case_name);

// A long reply at Wine's console, with the next line typed straight after
// it: the pause reads 128 bytes, the command text is at most their first 126
// characters, and the command (the recorder, reading one line) gets the next
// line whole, not what the pause left of the reply.

struct LongReplyCase {
  const char* name;
  std::size_t length;       // of the reply, in characters
  std::size_t text_length;  // of the command text
};

class WindowsConsoleReply : public UnderWine<LongReplyCase> {};

TEST_P(WindowsConsoleReply, CommandGetsTheFirst126CharactersAndTheNextLine) {
  const LongReplyCase& c = GetParam();
  ASSERT_FALSE(recorder_exe().empty()) << "MATRIS_WINDOWS_RECORDER names no command_line_recorder.exe";
  TempDir dir;
  fs::copy_file(recorder_exe(), dir.file("rec.exe"));
  std::string reply;
  for (std::size_t i = 0; i < c.length; ++i) reply += static_cast<char>('a' + i % 26);
  RunRequest req = console_request(dir, kElementLines,
                                   {{"COMSPEC", windows_path(dir.file("rec.exe"))},
                                    {"MATRIS_E2E_RECORD", windows_path(dir.file("record"))},
                                    {"MATRIS_E2E_RECORDER_READ", "1"}});
  type_at_pause(req, reply + "\r" + "for-the-command");
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.err, "");
  expect_recorded(dir.file("record"),
                  std::vector<std::string>{
                      interpreter_command_line(windows_path(dir.file("rec.exe")), reply.substr(0, c.text_length)),
                      windows_path(dir.file("rec.exe")), "for-the-command\r\n"});
}

// 126 characters and CR LF fill the request exactly: nothing is left to drop.
// 127 and CR fill it with the LF left behind; 200 leave 72 characters too.
INSTANTIATE_TEST_SUITE_P(Windows, WindowsConsoleReply,
                         ::testing::Values(LongReplyCase{"LineOf126Characters", 126, 126},
                                           LongReplyCase{"LineOf127Characters", 127, 126},
                                           LongReplyCase{"LineOf200Characters", 200, 126}),
                         case_name);

}  // namespace
}  // namespace matris_e2e
