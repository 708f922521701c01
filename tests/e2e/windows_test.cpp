// matris.exe under Wine: the command escape through Wine's own cmd.exe and
// through a recorder named by COMSPEC, the dialogue at Wine's console, and
// the program copied away from its build next to the Linux program.
//
// These tests need MATRIS_LAUNCHER=wine (cmake/run_e2e_under_wine.sh sets it,
// with MATRIS_WINDOWS_RECORDER naming command_line_recorder.exe); without it
// they are skipped.
//
// Where Wine is not Windows, the tests allow for it:
// - Wine builds PATH from its registry and never passes the Unix PATH on;
//   directories are put in front of it with WINEPATH.
// - The runner deletes the registry's ComSpec, so that COMSPEC reaches the
//   program only when a test sets it.
// - Wine's console puts the terminal in raw mode at its first read (the test
//   starts it raw, so that keys typed before are not turned into LF): Enter is
//   CR. It echoes and adds escape sequences of its own, so only the visible
//   text is compared, without the blanks at the end of a line, which it does
//   not draw.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

#ifndef MATRIS_DEFAULT_PROGRAM
#define MATRIS_DEFAULT_PROGRAM ""
#endif

namespace matris_e2e {
namespace {

namespace fs = std::filesystem;

using matris_test::PrintTo;

// A test of matris.exe over a table of cases, skipped where Wine does not
// run the program.
template <typename Case>
class UnderWine : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!under_wine()) GTEST_SKIP() << "matris.exe runs only under Wine: set MATRIS_LAUNCHER=wine";
  }
};

// Every "{dir}" of `text` replaced by `dir`.
std::string with_dir(std::string text, const std::string& dir) {
  const std::string token = "{dir}";
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + dir.size())) {
    text.replace(at, token.size(), dir);
  }
  return text;
}

// handle_launcher.exe, which starts a program with standard handles of its
// choosing (see the launcher).
std::string launcher_exe() {
  const char* path = std::getenv("MATRIS_WINDOWS_LAUNCHER");
  return path ? path : "";
}

// A run of matris.exe started by handle_launcher.exe with the launcher's
// arguments `in_mode` and `out_mode` and then `more`.
std::vector<std::string> launched_command(const std::string& in_mode, const std::string& out_mode,
                                          const std::vector<std::string>& more = {}) {
  std::vector<std::string> command = program_command();
  const std::string program = windows_path(command.back());
  command.back() = launcher_exe();
  command.insert(command.end(), {in_mode, out_mode, program});
  command.insert(command.end(), more.begin(), more.end());
  return command;
}

// Typing starts once the first prompt shows: the program then waits in a read.
const std::string kFirstPromptShown = prompt(1, 1);

// A run at Wine's console in `dir`: each of `typed_lines` and Enter, which is
// CR there, typed once the first prompt shows.
RunRequest console_request(const TempDir& dir, const std::vector<std::string>& typed_lines, Env env = {}) {
  RunRequest req = in_dir(request(StdinKind::Terminal, StdoutKind::Terminal, {InputChunk{"", kFirstPromptShown}}), dir,
                          std::move(env));
  req.terminal = TerminalSetting::Raw;
  for (const std::string& line : typed_lines) req.input.push_back(InputChunk{line + "\r", ""});
  return req;
}

// `text` and Enter typed once the pause message shows.
void type_at_pause(RunRequest& req, const std::string& text) {
  req.input.push_back(InputChunk{text + "\r", kPauseText});
}

// ---------------------------------------------------------------------------
// The exact command line the interpreter receives, and which file is started:
// the recorder, copied under the names a case needs.

struct CommandLineCase {
  const char* name;
  std::vector<std::string> copies;  // where the recorder is copied, relative to the working directory;
                                    // a name ending in "/" is made a directory instead
  Env env;                          // "{dir}" stands for the working directory as Windows names it
  std::string reply;
  std::string command_line;
  std::string started;  // the recorder's own file name
};

class WindowsCommandLine : public UnderWine<CommandLineCase> {};

TEST_P(WindowsCommandLine, InterpreterGetsNameSwitchAndCommandText) {
  const CommandLineCase& c = GetParam();
  ASSERT_FALSE(recorder_exe().empty()) << "MATRIS_WINDOWS_RECORDER names no command_line_recorder.exe";
  TempDir dir;
  const std::string win_dir = windows_path(dir.path());
  for (const std::string& copy : c.copies) {
    fs::path target = fs::path(dir.path()) / copy;
    fs::create_directories(target.parent_path());
    if (copy.back() != '/') fs::copy_file(recorder_exe(), target);
  }
  fs::create_directories(fs::path(dir.path()) / "empty");
  Env env = {{"MATRIS_E2E_RECORD", windows_path(dir.file("record"))}, {"MATRIS_E2E_RECORDER_EXIT", "7"}};
  for (const auto& [name, value] : c.env) env.emplace_back(name, with_dir(value, win_dir));

  // The interpreter's exit code is not the program's.
  expect_run(run_matris(reply_request(dir, StdinKind::Pipe, StdoutKind::Pipe, c.reply, env)), 0, kFullDialogue, "");
  expect_recorded(dir.file("record"),
                  std::vector<std::string>{with_dir(c.command_line, win_dir), with_dir(c.started, win_dir)});
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsCommandLine,
    ::testing::Values(
        CommandLineCase{"ComspecFullPath",
                        {"rec.exe"},
                        {{"COMSPEC", "{dir}\\rec.exe"}},
                        "ver",
                        "{dir}\\rec.exe /c ver",
                        "{dir}\\rec.exe"},
        CommandLineCase{"TrailingBlanksAndTabTrimmed",
                        {"rec.exe"},
                        {{"COMSPEC", "{dir}\\rec.exe"}},
                        "dir   \t",
                        "{dir}\\rec.exe /c dir",
                        "{dir}\\rec.exe"},
        CommandLineCase{"LeadingBlankKept",
                        {"rec.exe"},
                        {{"COMSPEC", "{dir}\\rec.exe"}},
                        " x",
                        "{dir}\\rec.exe /c  x",
                        "{dir}\\rec.exe"},
        CommandLineCase{"InnerBlanksTabsAndQuotesKept",
                        {"rec.exe"},
                        {{"COMSPEC", "{dir}\\rec.exe"}},
                        "echo \"a  b\"\t& ver \t ",
                        "{dir}\\rec.exe /c echo \"a  b\"\t& ver",
                        "{dir}\\rec.exe"},
        CommandLineCase{"VariableNameInMixedCase",
                        {"rec.exe"},
                        {{"ComSpec", "{dir}\\rec.exe"}},
                        "ver",
                        "{dir}\\rec.exe /c ver",
                        "{dir}\\rec.exe"},
        CommandLineCase{"VariableNameInLowerCase",
                        {"rec.exe"},
                        {{"comspec", "{dir}\\rec.exe"}},
                        "ver",
                        "{dir}\\rec.exe /c ver",
                        "{dir}\\rec.exe"},
        // Both spellings in the environment block: the exact one wins,
        // whichever comes first.
        CommandLineCase{"ExactCaseBeforeOtherCase",
                        {"rec.exe", "other.exe"},
                        {{"COMSPEC", "{dir}\\rec.exe"}, {"comspec", "{dir}\\other.exe"}},
                        "ver",
                        "{dir}\\rec.exe /c ver",
                        "{dir}\\rec.exe"},
        CommandLineCase{"ExactCaseAfterOtherCase",
                        {"rec.exe", "other.exe"},
                        {{"comspec", "{dir}\\other.exe"}, {"COMSPEC", "{dir}\\rec.exe"}},
                        "ver",
                        "{dir}\\rec.exe /c ver",
                        "{dir}\\rec.exe"},
        CommandLineCase{"ForwardSlashesKept",
                        {"sub/rec.exe"},
                        {{"COMSPEC", "{dir}/sub/rec.exe"}},
                        "ver",
                        "{dir}/sub/rec.exe /c ver",
                        "{dir}\\sub\\rec.exe"},
        // The first argument stays as supplied: the name without its extension.
        CommandLineCase{"ComspecWithoutExtensionFindsExe",
                        {"rec.exe"},
                        {{"COMSPEC", "{dir}\\rec"}},
                        "ver",
                        "{dir}\\rec /c ver",
                        "{dir}\\rec.exe"},
        CommandLineCase{"ComFoundBeforeExe",
                        {"rec.com", "rec.exe"},
                        {{"COMSPEC", "{dir}\\rec"}},
                        "ver",
                        "{dir}\\rec /c ver",
                        "{dir}\\rec.com"},
        // A folder whose name holds a blank: the first argument is quoted, so
        // that the interpreter's own parsing finds its name whole. (No file
        // name holds a tab on Windows.)
        CommandLineCase{"ComspecInFolderWithBlank",
                        {"sp ace/rec.exe"},
                        {{"COMSPEC", "{dir}\\sp ace\\rec.exe"}},
                        "ver",
                        "\"{dir}\\sp ace\\rec.exe\" /c ver",
                        "{dir}\\sp ace\\rec.exe"},
        CommandLineCase{"ComspecRelativePathWithBlank",
                        {"sp ace/rec.exe"},
                        {{"COMSPEC", "sp ace\\rec.exe"}},
                        "ver",
                        "\"sp ace\\rec.exe\" /c ver",
                        "{dir}\\sp ace\\rec.exe"},
        // A name without a separator is looked for in the working directory.
        CommandLineCase{
            "ComspecBareName", {"rec.exe"}, {{"COMSPEC", "rec.exe"}}, "ver", "rec.exe /c ver", "{dir}\\rec.exe"},
        CommandLineCase{"ComspecRelativePath",
                        {"sub/rec.exe"},
                        {{"COMSPEC", "sub\\rec.exe"}},
                        "ver",
                        "sub\\rec.exe /c ver",
                        "{dir}\\sub\\rec.exe"},
        // Unset or unusable, COMSPEC gives way to cmd.exe, looked for in the
        // working directory first and then along PATH.
        CommandLineCase{
            "UnsetComspecTakesCmdFromWorkingDirectory", {"cmd.exe"}, {}, "ver", "cmd.exe /c ver", "{dir}\\cmd.exe"},
        CommandLineCase{"MissingComspecFallsBackToCmd",
                        {"cmd.exe"},
                        {{"COMSPEC", "{dir}\\absent.exe"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\cmd.exe"},
        CommandLineCase{"ComspecWithoutAnyExtensionFallsBackToCmd",
                        {"cmd.exe", "rec.txt"},
                        {{"COMSPEC", "{dir}\\rec"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\cmd.exe"},
        CommandLineCase{"UnsetComspecSearchesPathInOrder",
                        {"first/cmd.exe", "second/cmd.exe"},
                        {{"WINEPATH", "{dir}\\empty;{dir}\\first;{dir}\\second"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\first\\cmd.exe"},
        CommandLineCase{"PathDirectoryEndingInBackslash",
                        {"bin/cmd.exe"},
                        {{"WINEPATH", "{dir}\\bin\\"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\bin\\cmd.exe"},
        CommandLineCase{"WorkingDirectoryBeforePath",
                        {"cmd.exe", "bin/cmd.exe"},
                        {{"WINEPATH", "{dir}\\bin"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\cmd.exe"},
        // A directory is no program file: the search goes on past it.
        CommandLineCase{"DirectoryComBesideExe",
                        {"rec.com/", "rec.exe"},
                        {{"COMSPEC", "{dir}\\rec"}},
                        "ver",
                        "{dir}\\rec /c ver",
                        "{dir}\\rec.exe"},
        CommandLineCase{"ComspecNamesADirectory",
                        {"rec.exe/", "cmd.exe"},
                        {{"COMSPEC", "{dir}\\rec.exe"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\cmd.exe"},
        CommandLineCase{"DirectoryCmdExeInWorkingDirectory",
                        {"cmd.exe/", "bin/cmd.exe"},
                        {{"WINEPATH", "{dir}\\bin"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\bin\\cmd.exe"},
        // An empty COMSPEC names ".\\" and then ".\\.com", ".\\.exe", ...; the
        // command line still joins its three arguments with blanks.
        CommandLineCase{"EmptyComspec", {".exe"}, {{"COMSPEC", ""}}, "ver", " /c ver", "{dir}\\.exe"},
        // Past MAX_PATH, GetFileAttributesA finds nothing: cmd.exe runs instead.
        CommandLineCase{"ComspecLongerThanMaxPathFallsBackToCmd",
                        {std::string(150, 'a') + "/" + std::string(150, 'b') + "/rec.exe", "cmd.exe"},
                        {{"COMSPEC", "{dir}\\" + std::string(150, 'a') + "\\" + std::string(150, 'b') + "\\rec.exe"}},
                        "ver",
                        "cmd.exe /c ver",
                        "{dir}\\cmd.exe"}),
    case_name);

// ---------------------------------------------------------------------------
// The system errors of a failed WriteFile as the Win32 back end sorts them: a
// full disk or quota makes a record's failure 6422, a refusal 6421, a lock
// violation 6421 too; anything else is ignored. Wine cannot make WriteFile
// fail with most of them, so a program built with the back end's source
// (write_failure_names.exe, beside the recorder) names the sorting directly.

struct WriteErrorCase {
  const char* name;
  unsigned code;
  std::string failure;
};

class WindowsWriteError : public UnderWine<WriteErrorCase> {};

TEST_P(WindowsWriteError, SortedAsTheReportNeeds) {
  const WriteErrorCase& c = GetParam();
  const fs::path names = fs::path(recorder_exe()).parent_path() / "write_failure_names.exe";
  ASSERT_TRUE(fs::exists(names)) << names;
  RunRequest req;
  req.in = StdinKind::DevNull;
  req.out = StdoutKind::Pipe;
  req.command = {program_command().front(), names.string(), std::to_string(c.code)};
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsWriteError,
    ::testing::Values(WriteErrorCase{"DiskFull", 112, "DiskFull"}, WriteErrorCase{"HandleDiskFull", 39, "DiskFull"},
                      WriteErrorCase{"DiskQuotaExceeded", 1295, "DiskFull"},
                      WriteErrorCase{"AccessDenied", 5, "AccessDenied"},
                      WriteErrorCase{"WriteProtect", 19, "AccessDenied"},
                      WriteErrorCase{"LockViolation", 33, "LockViolation"}, WriteErrorCase{"InvalidHandle", 6, "Other"},
                      WriteErrorCase{"BrokenPipe", 109, "Other"}, WriteErrorCase{"NoData", 232, "Other"},
                      WriteErrorCase{"NotReady", 21, "Other"}),
    case_name);

// ---------------------------------------------------------------------------
// Wine's own cmd.exe runs the reply. The program waits for it: what it writes
// lands between the pause message and the final line end.

class WindowsCmd : public UnderWine<CommandCase> {};

TEST_P(WindowsCmd, CommandRunsAndProgramStatusStaysZero) { expect_command_runs(GetParam()); }

const std::string kHelloBeforeEnd = kFullDialogueBeforeEnd + "hello\r\n" + kFinalLineEnd;
const std::string kSystemCmd = "C:\\windows\\system32\\cmd.exe";

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsCmd,
    ::testing::Values(
        CommandCase{
            "UnsetComspecFindsCmdAlongPath", StdinKind::Pipe, StdoutKind::Pipe, {}, "echo hello", kHelloBeforeEnd},
        CommandCase{"UnsetComspecOutputToFile", StdinKind::File, StdoutKind::File, {}, "echo hello", kHelloBeforeEnd},
        // cmd.exe echoes trailing blanks: only a trimmed reply shows none.
        CommandCase{
            "TrailingBlanksNeverReachCmd", StdinKind::Pipe, StdoutKind::Pipe, {}, "echo hello  \t ", kHelloBeforeEnd},
        CommandCase{"ComspecNamesCmd",
                    StdinKind::Pipe,
                    StdoutKind::Pipe,
                    {{"COMSPEC", kSystemCmd}},
                    "echo hello",
                    kHelloBeforeEnd},
        CommandCase{"ComspecNamesCmdWithoutExtension",
                    StdinKind::File,
                    StdoutKind::Pipe,
                    {{"COMSPEC", "C:\\windows\\system32\\cmd"}},
                    "echo hello",
                    kHelloBeforeEnd},
        CommandCase{"MissingComspecFallsBack",
                    StdinKind::Pipe,
                    StdoutKind::Pipe,
                    {{"COMSPEC", "C:\\nowhere\\cmd.exe"}},
                    "echo hello",
                    kHelloBeforeEnd},
        CommandCase{"MissingBareComspecFallsBack",
                    StdinKind::Pipe,
                    StdoutKind::File,
                    {{"COMSPEC", "no-such-shell"}},
                    "echo hello",
                    kHelloBeforeEnd},
        CommandCase{"CommandMakesFile",
                    StdinKind::Pipe,
                    StdoutKind::Pipe,
                    {},
                    "echo made> made.txt",
                    kFullDialogue,
                    "made.txt",
                    "made\r\n"},
        CommandCase{"ComspecCommandMakesFile",
                    StdinKind::File,
                    StdoutKind::File,
                    {{"COMSPEC", kSystemCmd}},
                    "echo made> made.txt",
                    kFullDialogue,
                    "made.txt",
                    "made\r\n"},
        CommandCase{"FailingCommand", StdinKind::Pipe, StdoutKind::Pipe, {}, "exit /b 3", kFullDialogue},
        CommandCase{"OneCharacterRunsNothing", StdinKind::Pipe, StdoutKind::Pipe, {}, "x", kFullDialogue}),
    case_name);

// ---------------------------------------------------------------------------
// The dialogue at Wine's console, through a pseudo-terminal. Wine's console
// echoes what is typed and draws with escape sequences of its own, so the
// test compares the text that shows: escape sequences, CRs and the blanks at
// the end of a line removed.

std::string visible_text(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    if (ch == '\x1b' && i + 1 < bytes.size()) {
      const char kind = bytes[++i];
      if (kind == '[') {  // CSI: parameters up to a final byte from @ to ~
        while (i + 1 < bytes.size() && !(bytes[i + 1] >= '@' && bytes[i + 1] <= '~')) ++i;
        ++i;
      } else if (kind == ']') {  // OSC: up to BEL or ESC backslash
        while (i + 1 < bytes.size() && bytes[i + 1] != '\x07' && bytes[i + 1] != '\x1b') ++i;
        ++i;
        if (i < bytes.size() && bytes[i] == '\x1b') ++i;
      }
      continue;
    }
    // Wine draws a line from its screen buffer, where trailing blanks
    // cannot be told from empty cells: it leaves them out.
    if (ch == '\n') {
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    if (ch != '\r') text += ch;
  }
  return text;
}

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
// matris.exe copied into a folder of its own, started from another, with its
// standard handles redirected: byte for byte what the Linux program does with
// the same input, on standard output and standard error and in the status.

struct SameAsLinuxCase {
  const char* name;
  std::string input;
};

class WindowsCopiedProgram : public UnderWine<SameAsLinuxCase> {};

TEST_P(WindowsCopiedProgram, RunsAsTheLinuxProgramDoes) {
  const SameAsLinuxCase& c = GetParam();
  const std::string linux_program = MATRIS_DEFAULT_PROGRAM;
  ASSERT_FALSE(linux_program.empty()) << "the tests were built without the Linux program";
  TempDir elsewhere;
  const std::string copy = elsewhere.file("matris.exe");
  fs::copy_file(program_command().back(), copy);
  std::vector<std::string> windows_command = program_command();
  windows_command.back() = copy;

  struct Arrangement {
    StdinKind in;
    StdoutKind out;
  };
  for (Arrangement a : {Arrangement{StdinKind::File, StdoutKind::File}, Arrangement{StdinKind::Pipe, StdoutKind::Pipe},
                        Arrangement{StdinKind::File, StdoutKind::Pipe}}) {
    SCOPED_TRACE(std::string(stdin_name(a.in)) + " to " + stdout_name(a.out));
    RunRequest req;
    req.in = a.in;
    req.out = a.out;
    req.input = input_of(c.input);
    req.command = {linux_program};
    RunResult on_linux = run_matris(req);
    req.command = windows_command;
    RunResult on_wine = run_matris(req);
    ASSERT_TRUE(on_linux.setup_error.empty()) << on_linux.setup_error;
    ASSERT_TRUE(on_linux.exited) << describe(on_linux);
    expect_exit(on_wine, on_linux.exit_code);
    EXPECT_EQ(on_wine.out, on_linux.out);
    EXPECT_EQ(on_wine.err, on_linux.err);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsCopiedProgram,
    ::testing::Values(SameAsLinuxCase{"EmptyReply", typed(kElementLines) + "\n"},
                      SameAsLinuxCase{"OneCharacterReply", typed(kElementLines) + "x \t\n"},
                      SameAsLinuxCase{"CrLfLineEnds", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n\r\n"},
                      SameAsLinuxCase{"ListSyntax", "2*7,,\n3\n4*1\n16#FF\n8#17\n-2#101\n+0\n/\n\n"},
                      SameAsLinuxCase{"WrapAround", "2147483647\n2\n3\n4\n2147483647\n6\n7\n8\n\n"},
                      SameAsLinuxCase{"ValueStraddlingARead", std::string(129, ' ') + "12345\n2\n3\n4\n5\n6\n7\n8\n\n"},
                      SameAsLinuxCase{"CtrlZInsideALine",
                                      "1\n2\n1\x1a"
                                      "2\n4\n5\n6\n7\n8\n\n"},
                      SameAsLinuxCase{"EndOfFileAtThePause", typed(kElementLines)},
                      SameAsLinuxCase{"EndOfFileAtTheFifthValue", "1\n2\n3\n4\n"},
                      SameAsLinuxCase{"CtrlZLineAtThePause", typed(kElementLines) + "\x1a\r\n"},
                      SameAsLinuxCase{"NotANumber", "abc\n"}, SameAsLinuxCase{"TooLarge", "2147483648\n"},
                      SameAsLinuxCase{"EmptyInput", ""}),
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
                  std::vector<std::string>{windows_path(dir.file("rec.exe")) + " /c " + reply.substr(0, c.text_length),
                                           windows_path(dir.file("rec.exe")), "for-the-command\r\n"});
}

// 126 characters and CR LF fill the request exactly: nothing is left to drop.
// 127 and CR fill it with the LF left behind; 200 leave 72 characters too.
INSTANTIATE_TEST_SUITE_P(Windows, WindowsConsoleReply,
                         ::testing::Values(LongReplyCase{"LineOf126Characters", 126, 126},
                                           LongReplyCase{"LineOf127Characters", 127, 126},
                                           LongReplyCase{"LineOf200Characters", 200, 126}),
                         case_name);

// ---------------------------------------------------------------------------
// Standard handles that only a Windows parent can make, through
// handle_launcher.exe: a standard output opened for reading only, no standard
// input at all, pipe ends opened for overlapped I/O (on which the launcher
// keeps a transfer of its own pending), pipe ends bound to the launcher's
// completion port, non-blocking and message-mode pipes, and disk files opened
// for overlapped I/O (see the launcher).

struct LaunchCase {
  const char* name;
  const char* in_mode;   // the launcher's STDIN argument
  const char* out_mode;  // the launcher's STDOUT argument
  // The input: the first piece once the first prompt shows, each further one
  // a while after the one before; for an "overlapped-file" STDIN, what
  // stdin.txt holds.
  std::vector<std::string> input;
  int code;
  std::string out_bytes;  // what reaches the launcher's standard output
  std::string err_bytes;
  Env files = {};  // files left in the working directory, and the bytes each holds
};

class WindowsLaunchedHandles : public UnderWine<LaunchCase> {};

TEST_P(WindowsLaunchedHandles, EndsAsTheHandlesDecide) {
  const LaunchCase& c = GetParam();
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  TempDir dir;
  std::vector<InputChunk> input;
  if (std::string(c.in_mode) == "overlapped-file") {
    std::string bytes;
    for (const std::string& piece : c.input) bytes += piece;
    write_file(dir.file("stdin.txt"), bytes);
  } else {
    // The prompt shows before the program reads: the input then finds a read
    // that waits. Output into a file shows no prompt: the input goes at once.
    const std::string first_after = std::string(c.out_mode) == "overlapped-file" ? "" : kFirstPromptShown;
    for (const std::string& piece : c.input) {
      input.push_back(input.empty() ? InputChunk{piece, first_after} : InputChunk{piece, "", 300});
    }
  }
  RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, input), dir);
  req.command = launched_command(c.in_mode, c.out_mode);
  expect_run(run_matris(req), c.code, c.out_bytes, c.err_bytes);
  for (const auto& [name, bytes] : c.files) expect_file(dir.file(name), bytes);
}

const std::string kPromptLineEnded = kUpToFirstPrompt + "\r\n";
const std::vector<std::string> kReferencePieces = {typed(kElementLines) + "\n"};
const Env kNoPackets = {{"packets.txt", "0"}};
const Env kDialogueInFile = {{"stdout.txt", kFullDialogue}};

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsLaunchedHandles,
    ::testing::Values(
        // The first record is refused with access denied; the input is never read.
        LaunchCase{"StdoutOpenedForReading",
                   "inherit",
                   "read-only",
                   kReferencePieces,
                   1,
                   "",
                   write_error(6421),
                   {{"stdout.txt", ""}}},
        // A missing standard input counts as a console: reading it fails.
        LaunchCase{"NoStdin", "none", "inherit", {""}, 1, kPromptLineEnded, read_error(6500)},
        LaunchCase{"OverlappedStdin", "overlapped-pipe", "inherit", kReferencePieces, 0, kFullDialogue, ""},
        LaunchCase{"OverlappedStdinEndsBeforeReply",
                   "overlapped-pipe",
                   "inherit",
                   {typed(kElementLines)},
                   1,
                   kFullDialogueBeforeEnd + kFinalLineEnd,
                   write_error(6501)},
        LaunchCase{"OverlappedStdout", "inherit", "overlapped-pipe", kReferencePieces, 0, kFullDialogue, ""},
        LaunchCase{"OverlappedStdinAndStdout", "overlapped-pipe", "overlapped-pipe", kReferencePieces, 0, kFullDialogue,
                   ""},
        // No completion packet of the program's ever reaches the parent's port.
        LaunchCase{"PortStdout", "inherit", "port-pipe", kReferencePieces, 0, kFullDialogue, "", kNoPackets},
        LaunchCase{"PortStdin", "port-pipe", "inherit", kReferencePieces, 0, kFullDialogue, "", kNoPackets},
        LaunchCase{"PortStdinAndStdout", "port-pipe", "port-pipe", kReferencePieces, 0, kFullDialogue, "", kNoPackets},
        // A disk file opened for overlapped I/O is written and read as any file.
        LaunchCase{"OverlappedFileStdout", "inherit", "overlapped-file", kReferencePieces, 0, "", "", kDialogueInFile},
        LaunchCase{"OverlappedFileStdin", "overlapped-file", "inherit", kReferencePieces, 0, kFullDialogue, ""},
        // Each read goes on where the one before ended.
        LaunchCase{"OverlappedFileStdinLongerThanARead",
                   "overlapped-file",
                   "inherit",
                   {std::string(300, ' ') + typed(kElementLines) + "\n"},
                   0,
                   kFullDialogue,
                   ""},
        LaunchCase{"OverlappedFileStdinEndsBeforeReply",
                   "overlapped-file",
                   "inherit",
                   {typed(kElementLines)},
                   1,
                   kFullDialogueBeforeEnd + kFinalLineEnd,
                   write_error(6501)},
        LaunchCase{"OverlappedFileStdinAndStdout", "overlapped-file", "overlapped-file", kReferencePieces, 0, "", "",
                   kDialogueInFile},
        // A non-blocking pipe that is empty, or full, for a while is waited for.
        LaunchCase{"NowaitStdout", "inherit", "nowait-pipe", kReferencePieces, 0, kFullDialogue, ""},
        LaunchCase{"NowaitStdin", "nowait-pipe", "inherit", kReferencePieces, 0, kFullDialogue, ""},
        LaunchCase{"NowaitStdinEndsBeforeReply",
                   "nowait-pipe",
                   "inherit",
                   {typed(kElementLines)},
                   1,
                   kFullDialogueBeforeEnd + kFinalLineEnd,
                   write_error(6501)},
        LaunchCase{"NowaitStdinAndStdout", "nowait-pipe", "nowait-pipe", kReferencePieces, 0, kFullDialogue, ""},
        // A message longer than a read is read in pieces, as a long line is
        // from a file: the first value behind 200 blanks, the reply line in a
        // message of its own.
        LaunchCase{"MessageLongerThanARead",
                   "message-pipe",
                   "inherit",
                   {std::string(200, ' ') + typed(kElementLines), "\n"},
                   0,
                   kFullDialogue,
                   ""}),
    case_name);

// ---------------------------------------------------------------------------
// A full disk under standard output: a tmpfs of 4 KiB, filled to its last
// byte before the run. The first record that the system refuses for lack of
// space ends the run with 6422, through a file the runner opens and through
// one the launcher opens for overlapped I/O.

// A 4 KiB tmpfs mounted at `where` and filled; mounting needs the right to
// mount (CI runs as root). refusal() tells why it could not be made.
class FullTmpfs {
 public:
  explicit FullTmpfs(const std::string& where) : where_(where) {
    fs::create_directories(where);
    if (::mount("matris-full", where.c_str(), "tmpfs", 0, "size=4k") != 0) {
      refusal_ = std::string("mount of a tmpfs refused: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    fill();
  }
  ~FullTmpfs() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  FullTmpfs(const FullTmpfs&) = delete;
  FullTmpfs& operator=(const FullTmpfs&) = delete;
  const std::string& refusal() const { return refusal_; }

 private:
  void fill() {
    const int fd = ::open((where_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      refusal_ = std::string("filler: ") + std::strerror(errno);
      return;
    }
    const std::string block(512, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    if (errno != ENOSPC) refusal_ = std::string("filling the tmpfs: ") + std::strerror(errno);
    ::close(fd);
  }

  std::string where_;
  bool mounted_ = false;
  std::string refusal_;
};

struct FullDiskCase {
  const char* name;
  bool launched;  // through the launcher's stdout.txt, opened for overlapped I/O
};

class WindowsFullDisk : public UnderWine<FullDiskCase> {};

TEST_P(WindowsFullDisk, FirstRecordRefusedReports6422) {
  const FullDiskCase& c = GetParam();
  TempDir dir;
  const std::string full = dir.file("full");
  FullTmpfs tmpfs(full);
  if (!tmpfs.refusal().empty()) GTEST_SKIP() << tmpfs.refusal();
  RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::File, input_of(kReferenceInput)), dir);
  req.stdout_file = full + "/stdout.txt";
  if (c.launched) {
    ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
    req.out = StdoutKind::Pipe;
    req.stdout_file.clear();
    req.cwd = full;
    req.command = launched_command("inherit", "overlapped-file");
  }
  expect_run(run_matris(req), 1, "", write_error(6422));
  if (c.launched) expect_file(full + "/stdout.txt", "");
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsFullDisk,
                         ::testing::Values(FullDiskCase{"FileOfTheRunner", false},
                                           FullDiskCase{"OverlappedFileOfTheLauncher", true}),
                         case_name);

}  // namespace
}  // namespace matris_e2e
