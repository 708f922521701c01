// matris.exe under Wine with standard handles that only a Windows parent
// makes, through handle_launcher.exe, each beside the nearest that a Unix
// parent makes for the Linux program: a parent without a console (the
// pause's command gets the program's own standard handles), the server end
// of a named pipe whose client connects late (as a FIFO whose other end
// opens late), and two opens of one file as standard output and standard
// error (as >f 2<>f) beside one file object for both (as 2>&1).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "windows_support.h"

#ifndef MATRIS_DEFAULT_PROGRAM
#define MATRIS_DEFAULT_PROGRAM ""
#endif

namespace matris_e2e {
namespace {

using matris_test::PrintTo;

// The Linux program of this build run by /bin/sh with `script` in `dir`,
// the program's path as $0; `input` (if any) reaches the shell's standard
// input once the first prompt shows.
RunResult native_run(const TempDir& dir, const std::string& script, const std::vector<InputChunk>& input = {}) {
  RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, input), dir);
  req.command = {"/bin/sh", "-c", script, MATRIS_DEFAULT_PROGRAM};
  return run_matris(req);
}

// Used as ASSERT_NO_FATAL_FAILURE(expect_launcher()).
void expect_launcher() {
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  ASSERT_FALSE(std::string(MATRIS_DEFAULT_PROGRAM).empty()) << "the tests were built without the Linux program";
}

// ---------------------------------------------------------------------------
// The pause's command gets the program's own standard handles, whatever
// console the program has: none under a parent that started it detached, or
// its parent's. A handle the program has none of, it hands over as none; at
// the parent's console the command then has none either, but a command that
// the system gives a console of its own (the program has none) may get that
// console's handle in its place (Wine gives a character device, Microsoft
// documents a console's handle for INVALID_HANDLE_VALUE): written there,
// nothing reaches anyone, as nothing written to a missing handle does. The
// recorder, as the interpreter, names the handles it got.

struct HandOverCase {
  const char* name;
  bool at_console;  // the launcher runs at Wine's console; else without one
  const char* in_mode;
  const char* out_mode;
  std::vector<std::string> options;  // the launcher's options
  // What the recorder got, as it names them; "?" stands for none or a
  // handle of a console of its own, "none", "console" or "char".
  std::string handles;
};

// The recorder's names of its handles, `got`, are those `expected` names.
bool same_handles(const std::string& got, const std::string& expected) {
  std::istringstream got_words(got);
  std::istringstream expected_words(expected);
  std::string word;
  std::string wanted;
  while (expected_words >> wanted) {
    if (!(got_words >> word)) return false;
    const bool own_console = word == "none" || word == "console" || word == "char";
    if (wanted == "?" ? !own_console : word != wanted) return false;
  }
  return !(got_words >> word);
}

class WindowsCommandHandles : public UnderWine<HandOverCase> {};

TEST_P(WindowsCommandHandles, AreTheProgramsOwn) {
  const HandOverCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(expect_launcher());
  ASSERT_FALSE(recorder_exe().empty()) << "MATRIS_WINDOWS_RECORDER names no command_line_recorder.exe";
  TempDir dir;
  std::filesystem::copy_file(recorder_exe(), dir.file("rec.exe"));
  const std::string input = typed(kElementLines) + "ver\n";
  const bool file_input = std::string(c.in_mode) == "plain-file";
  if (file_input) write_file(dir.file("stdin.txt"), input);
  const Env env = {{"COMSPEC", windows_path(dir.file("rec.exe"))},
                   {"MATRIS_E2E_RECORD", windows_path(dir.file("record"))},
                   {"MATRIS_E2E_RECORDER_HANDLES", "1"}};
  RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, input_of(input)), dir, env);
  if (c.at_console) {
    req = console_request(dir, kElementLines, env);
    type_at_pause(req, "ver");
  }
  // Input from stdin.txt, none typed or piped.
  if (file_input) req.input.clear();
  req.command = launched_command(c.in_mode, c.out_mode, c.options);
  expect_exit(run_matris(req), 0);
  const std::string rec = windows_path(dir.file("rec.exe"));
  bool ran = false;
  const std::vector<std::string> got = recorded_fields(dir.file("record"), &ran);
  ASSERT_TRUE(ran) << "no interpreter ran";
  ASSERT_EQ(got.size(), 3U) << ::testing::PrintToString(got);
  EXPECT_EQ(got[0], interpreter_command_line(rec, "ver"));
  EXPECT_EQ(got[1], rec);
  EXPECT_TRUE(same_handles(got[2], c.handles)) << got[2] << " is not " << c.handles;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsCommandHandles,
    ::testing::Values(
        // Without a console: files and a pipe stay as they are, none becomes
        // a handle of the command's own console; a missing one goes as none.
        HandOverCase{
            "DetachedWithFiles", false, "plain-file", "plain-file", {"detached", "stderr-file"}, "disk disk disk"},
        HandOverCase{"DetachedWithPipeInput", false, "inherit", "plain-file", {"detached"}, "pipe disk pipe"},
        HandOverCase{
            "DetachedWithoutStderr", false, "plain-file", "plain-file", {"detached", "no-stderr"}, "disk disk ?"},
        HandOverCase{"DetachedWithoutStdout", false, "plain-file", "none", {"detached", "stderr-file"}, "disk ? disk"},
        // At the parent's console, the console's handles and files alike
        // (standard error is the runner's pipe).
        HandOverCase{"ConsoleParent", true, "inherit", "inherit", {}, "console console pipe"},
        HandOverCase{"ConsoleParentWithFiles", true, "plain-file", "plain-file", {}, "disk disk pipe"},
        HandOverCase{"ConsoleParentWithoutStderr", true, "plain-file", "plain-file", {"no-stderr"}, "disk disk none"}),
    case_name);

// What the command writes reaches the program's own standard output, a file,
// also without a console: as from the Linux program with no controlling
// terminal (setsid) and its standard output on a file (where echo ends its
// line with LF, cmd.exe with CR LF).
TEST(WindowsDetachedCommand, WritesIntoTheProgramsStandardOutput) {
  if (!under_wine()) GTEST_SKIP() << "matris.exe runs only under Wine: set MATRIS_LAUNCHER=wine";
  ASSERT_NO_FATAL_FAILURE(expect_launcher());
  const std::string input = typed(kElementLines) + "echo hello\n";
  TempDir native;
  write_file(native.file("stdin.txt"), input);
  expect_run(native_run(native, "exec setsid \"$0\" <stdin.txt >stdout.txt"), 0, "", "");
  expect_file(native.file("stdout.txt"), kFullDialogueBeforeEnd + "hello\n" + kFinalLineEnd);
  const std::string expected = kFullDialogueBeforeEnd + "hello\r\n" + kFinalLineEnd;

  TempDir dir;
  write_file(dir.file("stdin.txt"), input);
  RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, {}), dir);
  req.command = launched_command("plain-file", "plain-file", {"detached", "stderr-file"});
  expect_run(run_matris(req), 0, "", "");
  expect_file(dir.file("stdout.txt"), expected);
  expect_file(dir.file("stderr.txt"), "");
}

// ---------------------------------------------------------------------------
// The server end of a named pipe, handed over before its client connects: the
// program waits for the client, which the launcher connects a second after
// the start, and then runs the whole dialogue, as the Linux program does with
// a FIFO whose other end is opened a second late.

struct LateClientCase {
  const char* name;
  const char* in_mode;
  const char* out_mode;
  // The shell's script for the Linux program ($0), in a folder holding the
  // FIFOs in.fifo and out.fifo. A job in the background reads /dev/null
  // unless told otherwise: the shell's input goes to it as descriptor 3.
  const char* native_script;
};

class WindowsLateClient : public UnderWine<LateClientCase> {};

TEST_P(WindowsLateClient, WaitsForTheClientAndRunsTheDialogue) {
  const LateClientCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(expect_launcher());
  const std::vector<InputChunk> input = {InputChunk{typed(kElementLines) + "\n", kFirstPromptShown}};
  TempDir native;
  for (const char* fifo : {"in.fifo", "out.fifo"}) ASSERT_EQ(::mkfifo(native.file(fifo).c_str(), 0600), 0) << fifo;
  expect_run(native_run(native, c.native_script, input), 0, kFullDialogue, "");

  TempDir dir;
  RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, input), dir);
  req.command = launched_command(c.in_mode, c.out_mode);
  expect_run(run_matris(req), 0, kFullDialogue, "");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsLateClient,
    ::testing::Values(LateClientCase{"Stdin", "late-client-pipe", "inherit",
                                     "exec 3<&0; (sleep 1; exec cat <&3 >in.fifo) & exec \"$0\" <in.fifo 3<&-"},
                      LateClientCase{"Stdout", "inherit", "late-client-pipe",
                                     "(sleep 1; exec cat <out.fifo) & exec \"$0\" >out.fifo"},
                      LateClientCase{"StdinAndStdout", "late-client-pipe", "late-client-pipe",
                                     "exec 3<&0; (sleep 1; exec cat <&3 >in.fifo) & (sleep 1; exec cat <out.fifo) & "
                                     "exec \"$0\" <in.fifo >out.fifo 3<&-"},
                      LateClientCase{"NowaitStdin", "late-client-nowait-pipe", "inherit",
                                     "exec 3<&0; (sleep 1; exec cat <&3 >in.fifo) & exec \"$0\" <in.fifo 3<&-"},
                      LateClientCase{"NowaitStdout", "inherit", "late-client-nowait-pipe",
                                     "(sleep 1; exec cat <out.fifo) & exec \"$0\" >out.fifo"},
                      LateClientCase{"OverlappedStdinAndStdout", "late-client-overlapped-pipe",
                                     "late-client-overlapped-pipe",
                                     "exec 3<&0; (sleep 1; exec cat <&3 >in.fifo) & (sleep 1; exec cat <out.fifo) & "
                                     "exec \"$0\" <in.fifo >out.fifo 3<&-"}),
    case_name);

// ---------------------------------------------------------------------------
// Standard output and standard error on one file, the input ending before
// the reply: two opens of the file write each at its own file pointer, the
// report over the start of the dialogue, as >f 2<>f makes it for the Linux
// program, with or without FILE_FLAG_OVERLAPPED; one file object for both
// (a duplicate) writes at one position, the report after the dialogue, as
// 2>&1 makes it.

struct OneFileCase {
  const char* name;
  const char* out_mode;
  const char* native_script;  // for the Linux program ($0), input from stdin.txt
  std::string file;           // what stdout.txt holds after the run
};

class WindowsStdoutAndStderrOnOneFile : public UnderWine<OneFileCase> {};

TEST_P(WindowsStdoutAndStderrOnOneFile, WriteAsTheirFileObjectsDo) {
  const OneFileCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(expect_launcher());
  TempDir native;
  write_file(native.file("stdin.txt"), typed(kElementLines));
  expect_run(native_run(native, c.native_script), 1, "", "");
  expect_file(native.file("stdout.txt"), c.file);

  TempDir dir;
  RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, input_of(typed(kElementLines))), dir);
  req.command = launched_command("inherit", c.out_mode);
  expect_run(run_matris(req), 1, "", "");
  expect_file(dir.file("stdout.txt"), c.file);
}

const std::string kReport = write_error(6501);
const std::string kReportOverDialogue = kReport + kFullDialogueBeforeEnd.substr(kReport.size()) + kFinalLineEnd;
const char* const kTwoOpens = "exec \"$0\" <stdin.txt >stdout.txt 2<>stdout.txt";

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsStdoutAndStderrOnOneFile,
    ::testing::Values(OneFileCase{"TwoOverlappedOpens", "second-open-file", kTwoOpens, kReportOverDialogue},
                      OneFileCase{"TwoPlainOpens", "second-open-plain-file", kTwoOpens, kReportOverDialogue},
                      OneFileCase{"OneFileObject", "shared-file", "exec \"$0\" <stdin.txt >stdout.txt 2>&1",
                                  kFullDialogueBeforeEnd + kReport + kFinalLineEnd}),
    case_name);

}  // namespace
}  // namespace matris_e2e
