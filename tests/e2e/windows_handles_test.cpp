// matris.exe under Wine with standard handles of every kind: handles that
// only a Windows parent can make, through handle_launcher.exe; the program
// copied away from its build, run with redirected handles next to the Linux
// program; the sorting of write errors; a full disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "windows_support.h"

namespace matris_e2e {
namespace {

namespace fs = std::filesystem;

using matris_test::PrintTo;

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
  // a while after the one before; for a file STDIN, what stdin.txt holds.
  std::vector<std::string> input;
  int code;
  std::string out_bytes;  // what reaches the launcher's standard output
  std::string err_bytes;
  Env files = {};  // files left in the working directory, and the bytes each holds
  Env made = {};   // files made in the working directory before the run
};

// The launcher's modes that hand over a disk file.
bool is_file_mode(const std::string& mode) { return mode.size() >= 4 && mode.substr(mode.size() - 4) == "file"; }

class WindowsLaunchedHandles : public UnderWine<LaunchCase> {};

TEST_P(WindowsLaunchedHandles, EndsAsTheHandlesDecide) {
  const LaunchCase& c = GetParam();
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  TempDir dir;
  for (const auto& [name, bytes] : c.made) write_file(dir.file(name), bytes);
  std::vector<InputChunk> input;
  if (is_file_mode(c.in_mode)) {
    std::string bytes;
    for (const std::string& piece : c.input) bytes += piece;
    write_file(dir.file("stdin.txt"), bytes);
  } else {
    // The prompt shows before the program reads: the input then finds a read
    // that waits. Output into a file shows no prompt: the input goes at once.
    const std::string first_after = is_file_mode(c.out_mode) ? "" : kFirstPromptShown;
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
const std::string kEndedAtPause = kFullDialogueBeforeEnd + kFinalLineEnd;
// What stdout.txt held before the run: longer than the dialogue.
const std::string kEarlierText = std::string(2000, '-');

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
        // The reads start where the parent left the file pointer: past a header.
        LaunchCase{"OverlappedFileStdinPastHeader",
                   "header-file",
                   "inherit",
                   {"header\n" + typed(kElementLines) + "\n"},
                   0,
                   kFullDialogue,
                   ""},
        // An existing file is written over from its file pointer, as through a
        // handle without FILE_FLAG_OVERLAPPED; one opened for appending only
        // is appended to.
        LaunchCase{"OverlappedFileStdoutExisting",
                   "inherit",
                   "existing-file",
                   kReferencePieces,
                   0,
                   "",
                   "",
                   {{"stdout.txt", kFullDialogue + kEarlierText.substr(kFullDialogue.size())}},
                   {{"stdout.txt", kEarlierText}}},
        LaunchCase{"OverlappedFileStdoutAppendOnly",
                   "inherit",
                   "append-file",
                   kReferencePieces,
                   0,
                   "",
                   "",
                   {{"stdout.txt", kEarlierText + kFullDialogue}},
                   {{"stdout.txt", kEarlierText}}},
        // Standard output and standard error on one file, as 2>&1 makes them:
        // the report comes between the dialogue and its final line end.
        LaunchCase{"OverlappedFileStdoutAndStderr",
                   "inherit",
                   "shared-file",
                   {typed(kElementLines)},
                   1,
                   "",
                   "",
                   {{"stdout.txt", kFullDialogueBeforeEnd + write_error(6501) + kFinalLineEnd}}},
        // A named pipe whose server disconnects it ends as a pipe that is
        // closed: at the end of the input.
        LaunchCase{"DisconnectedStdin", "disconnecting-pipe", "inherit", kReferencePieces, 0, kFullDialogue, ""},
        LaunchCase{"DisconnectedStdinEndsBeforeReply",
                   "disconnecting-pipe",
                   "inherit",
                   {typed(kElementLines)},
                   1,
                   kEndedAtPause,
                   write_error(6501)},
        // An empty message is no end of the input.
        LaunchCase{"EmptyMessageFirst", "empty-message-pipe", "inherit", kReferencePieces, 0, kFullDialogue, ""},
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
        // A non-blocking pipe end whose buffer is smaller than a record, with
        // no read of the parent's pending: under Wine it takes a write only
        // when all of it fits, so a record goes in pieces of the buffer.
        LaunchCase{"PolledNowaitStdout", "inherit", "polled-nowait-pipe", kReferencePieces, 0, kFullDialogue, ""},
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
// Every standard input the launcher makes with the standard outputs it makes:
// the reference dialogue, as the Linux program gives it from a file or a
// pipe, whatever the kinds of the two handles. The runner's pipe meets every
// standard output; each other input meets the outputs that can tell it from
// that pipe. What the two handles share is the event of the overlapped calls
// and the table of overlapped files' positions: an input of overlapped I/O
// meets outputs of overlapped I/O of each routine (pipe and file), a file
// every kind of file; the rest go round, so that each output meets several
// kinds of input. Each input with the runner's pipe as standard output is a
// row of WindowsLaunchedHandles.

// Every standard output the launcher makes, but the read-only file.
const std::vector<const char*> kEveryOutMode = {
    "inherit",       "overlapped-pipe",     "port-pipe",          "nowait-pipe",
    "message-pipe",  "nowait-message-pipe", "polled-nowait-pipe", "overlapped-file",
    "existing-file", "append-file",         "shared-file"};

struct InputKindCase {
  const char* name;
  const char* in_mode;
  std::vector<const char*> out_modes;
};

class WindowsHandleCombinations : public UnderWine<InputKindCase> {};

TEST_P(WindowsHandleCombinations, EveryStdoutKindGetsTheReferenceDialogue) {
  const InputKindCase& c = GetParam();
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  const std::string input = typed(kElementLines) + "\n";
  for (const char* out_mode : c.out_modes) {
    SCOPED_TRACE(std::string(c.in_mode) + " to " + out_mode);
    TempDir dir;
    const bool to_file = is_file_mode(out_mode);
    if (to_file) write_file(dir.file("stdout.txt"), "");
    std::vector<InputChunk> pieces;
    if (is_file_mode(c.in_mode)) {
      write_file(dir.file("stdin.txt"), std::string(c.in_mode) == "header-file" ? "header\n" + input : input);
    } else {
      pieces.push_back(InputChunk{input, to_file ? "" : kFirstPromptShown});
    }
    RunRequest req = in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, pieces), dir);
    req.command = launched_command(c.in_mode, out_mode);
    expect_run(run_matris(req), 0, to_file ? "" : kFullDialogue, "");
    if (to_file) expect_file(dir.file("stdout.txt"), kFullDialogue);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsHandleCombinations,
    ::testing::Values(
        InputKindCase{"Inherited", "inherit", kEveryOutMode},
        InputKindCase{
            "OverlappedPipe", "overlapped-pipe", {"overlapped-pipe", "port-pipe", "nowait-pipe", "overlapped-file"}},
        InputKindCase{"PortPipe", "port-pipe", {"port-pipe", "overlapped-pipe", "message-pipe", "existing-file"}},
        InputKindCase{
            "NowaitPipe", "nowait-pipe", {"nowait-pipe", "nowait-message-pipe", "polled-nowait-pipe", "append-file"}},
        InputKindCase{
            "MessagePipe", "message-pipe", {"message-pipe", "nowait-message-pipe", "overlapped-pipe", "shared-file"}},
        InputKindCase{
            "DisconnectingPipe", "disconnecting-pipe", {"polled-nowait-pipe", "port-pipe", "overlapped-file"}},
        InputKindCase{"EmptyMessagePipe", "empty-message-pipe", {"message-pipe", "nowait-pipe", "existing-file"}},
        InputKindCase{"OverlappedFile",
                      "overlapped-file",
                      {"overlapped-file", "existing-file", "append-file", "shared-file", "overlapped-pipe",
                       "polled-nowait-pipe"}},
        InputKindCase{"FilePastHeader",
                      "header-file",
                      {"overlapped-file", "existing-file", "append-file", "shared-file", "port-pipe", "message-pipe"}}),
    case_name);

// ---------------------------------------------------------------------------
// A message pipe on standard output gets one message per write request: a
// non-blocking one, which the launcher leaves full a while, gets the very
// messages that one that waits gets.

// The lengths of the messages that a run of the reference dialogue writes
// to standard output through the launcher's `out_mode`.
std::string message_lengths(const std::string& out_mode) {
  TempDir dir;
  RunRequest req =
      in_dir(request(StdinKind::Pipe, StdoutKind::Pipe, {InputChunk{kReferencePieces[0], kFirstPromptShown}}), dir);
  req.command = launched_command("inherit", out_mode);
  expect_run(run_matris(req), 0, kFullDialogue, "");
  bool exists = false;
  std::string lengths = read_file(dir.file("messages.txt"), &exists);
  EXPECT_TRUE(exists) << out_mode << ": the launcher wrote no messages.txt";
  return lengths;
}

TEST(WindowsMessagePipe, NonBlockingPipeGetsOneMessagePerWriteRequest) {
  if (!under_wine()) GTEST_SKIP() << "matris.exe runs only under Wine: set MATRIS_LAUNCHER=wine";
  ASSERT_FALSE(launcher_exe().empty()) << "MATRIS_WINDOWS_LAUNCHER names no handle_launcher.exe";
  const std::string waiting = message_lengths("message-pipe");
  EXPECT_NE(waiting, "");
  EXPECT_EQ(message_lengths("nowait-message-pipe"), waiting);
}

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
  const std::string native_program = linux_program();
  ASSERT_FALSE(native_program.empty()) << "the tests were built without the Linux program";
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
    req.command = {native_program};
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
