// matris.exe under Wine: the command escape, through a recorder named by
// COMSPEC (the exact command line the interpreter receives, and which file is
// started) and through Wine's own cmd.exe.
//
// Where Wine is not Windows, the tests allow for it:
// - Wine builds PATH from its registry and never passes the Unix PATH on;
//   directories are put in front of it with WINEPATH.
// - The runner deletes the registry's ComSpec, so that COMSPEC reaches the
//   program only when a test sets it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "windows_support.h"

namespace matris_e2e {
namespace {

namespace fs = std::filesystem;

using matris_test::PrintTo;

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

}  // namespace
}  // namespace matris_e2e
