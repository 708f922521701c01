// Writes that the world refuses or holds back, and callers that start the
// program in an odd state: a file-size limit at each kind of write, standard
// output and standard error as full non-blocking pipes, signals blocked or
// ignored by the caller, and a small stack limit.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_support.h"
#include "process_runner.h"

#ifndef MATRIS_E2E_SIGNAL_LAUNCHER
#define MATRIS_E2E_SIGNAL_LAUNCHER ""
#endif

namespace matris_e2e {
namespace {

const std::string kSignalLauncher = MATRIS_E2E_SIGNAL_LAUNCHER;

const std::string k6101 = report(6101, Kind::Read);
const std::string k6422 = report(6422, Kind::Write);

std::vector<std::string> with_program(std::vector<std::string> front) {
  for (const std::string& word : program_command()) front.push_back(word);
  return front;
}

// ---------------------------------------------------------------------------
// A file-size limit (prlimit --fsize) on the files the program writes to:
// a write past it fails with EFBIG, as on a full disk, instead of the
// process dying by SIGXFSZ. A record's failure is 6422; the pause message's,
// the final line end's and the report's are ignored.

const std::size_t kPauseMessageAt = kFullDialogueBeforeEnd.size() - kPauseMessage.size();

struct FileSizeCase {
  const char* name;
  std::size_t limit;
  bool report_to_limited_file;  // standard error, not standard output, is the limited file
  std::string input;
  std::string out;
  std::string err;
  int code;
};

using matris_test::PrintTo;

class PosixFileSizeLimit : public ::testing::TestWithParam<FileSizeCase> {};

TEST_P(PosixFileSizeLimit, WritePastTheLimitFailsAsOnAFullDisk) {
  const FileSizeCase& c = GetParam();
  TempDir dir;
  const std::string limit = "--fsize=" + std::to_string(c.limit);
  RunRequest req;
  req.in = StdinKind::File;
  req.input = input_of(c.input);
  req.cwd = dir.path();
  if (c.report_to_limited_file) {
    req.out = StdoutKind::Pipe;
    req.command =
        with_program({"/bin/sh", "-c", "exec 2>\"$0\"; exec prlimit " + limit + " -- \"$@\"", dir.file("err")});
  } else {
    req.out = StdoutKind::File;
    req.command = with_program({"prlimit", limit, "--"});
  }
  RunResult r = run_matris(req);
  expect_exit(r, c.code);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(c.report_to_limited_file ? read_file(dir.file("err")) : r.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Posix, PosixFileSizeLimit,
    ::testing::Values(FileSizeCase{"Record", 500, false, kReferenceInput, kFullDialogue.substr(0, 500), k6422, 1},
                      FileSizeCase{"RecordLineEnd", kUpToFirstPrompt.size() + 1, false, kReferenceInput,
                                   kUpToFirstPrompt + "\r", k6422, 1},
                      FileSizeCase{"PauseMessage", kPauseMessageAt + 12, false, kReferenceInput,
                                   kFullDialogueBeforeEnd.substr(0, kPauseMessageAt + 12), "", 0},
                      FileSizeCase{"FinalLineEnd", kFullDialogue.size() - 1, false, kReferenceInput,
                                   kFullDialogue.substr(0, kFullDialogue.size() - 1), "", 0},
                      FileSizeCase{"Report", 10, true, "abc\n", kUpToFirstPrompt + "\r\n", k6101.substr(0, 10), 1}),
    case_name);

// The command of the pause gets SIGXFSZ at its default action back: a write
// past the limit kills it (128 + 25), as it would outside the program.
TEST(PosixFileSizeLimitCommand, CommandDiesByTheLimitAsOutsideTheProgram) {
  TempDir dir;
  RunRequest req;
  req.in = StdinKind::File;
  req.out = StdoutKind::File;
  req.cwd = dir.path();
  req.input = input_of(typed(kElementLines) + "head -c 2000 /dev/zero > big; echo $? > status\n");
  req.command = with_program({"prlimit", "--fsize=1000", "--"});
  RunResult r = run_matris(req);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  // Standard error holds only what the interpreter says of the death.
  EXPECT_EQ(r.err.find("run-time error"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("status")), "153\n");
}

// ---------------------------------------------------------------------------
// Standard output or standard error an O_NONBLOCK pipe that is full when the
// program starts and whose reader is slow: every byte arrives, in order, and
// the status is that of the run.

struct NonBlockingCase {
  const char* name;
  int fd;  // the handle on the full non-blocking pipe
  std::string input;
  std::string out;
  std::string err;
  int code;
};

// Fills a non-blocking pipe until it takes no more; returns what it wrote.
std::string fill(int fd) {
  std::string filler;
  const std::string block(4096, 'f');
  for (;;) {
    ssize_t n = write(fd, block.data(), block.size());
    if (n <= 0) return filler;
    filler.append(block, 0, static_cast<std::size_t>(n));
  }
}

class PosixNonBlockingOutput : public ::testing::TestWithParam<NonBlockingCase> {};

TEST_P(PosixNonBlockingOutput, EveryByteArrives) {
  const NonBlockingCase& c = GetParam();
  TempDir dir;
  write_file(dir.file("in"), c.input);
  int in = open(dir.file("in").c_str(), O_RDONLY | O_CLOEXEC);
  int pipes[2][2];
  ASSERT_GE(in, 0);
  ASSERT_EQ(pipe2(pipes[0], O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(pipes[1], O_CLOEXEC), 0);
  const int slow_index = c.fd - 1;
  const int slow_writer = pipes[slow_index][1];
  ASSERT_EQ(fcntl(slow_writer, F_SETFL, fcntl(slow_writer, F_GETFL) | O_NONBLOCK), 0);
  const std::string filler = fill(slow_writer);
  ASSERT_FALSE(filler.empty());

  std::vector<std::string> command = program_command();
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (dup2(in, 0) < 0 || dup2(pipes[0][1], 1) < 0 || dup2(pipes[1][1], 2) < 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in);
  close(pipes[0][1]);
  close(pipes[1][1]);

  // The slow reader lets the program meet the full pipe, then takes small
  // bites with pauses between them; the other stream is read as it comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string got[2];
  bool open_ends[2] = {true, true};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((open_ends[0] || open_ends[1]) && std::chrono::steady_clock::now() < deadline) {
    for (int i = 0; i < 2; ++i) {
      if (!open_ends[i]) continue;
      pollfd entry{pipes[i][0], POLLIN, 0};
      if (poll(&entry, 1, 1) <= 0) continue;
      char bytes[512];
      ssize_t n = read(pipes[i][0], bytes, i == slow_index ? 256 : sizeof bytes);
      if (n > 0) {
        got[i].append(bytes, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        open_ends[i] = false;
      }
    }
  }
  close(pipes[0][0]);
  close(pipes[1][0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), c.code);
  std::string& slow_got = got[slow_index];
  ASSERT_GE(slow_got.size(), filler.size());
  EXPECT_EQ(slow_got.substr(0, filler.size()), filler);
  slow_got.erase(0, filler.size());
  EXPECT_EQ(got[0], c.out);
  EXPECT_EQ(got[1], c.err);
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixNonBlockingOutput,
                         ::testing::Values(NonBlockingCase{"Output", 1, kReferenceInput, kFullDialogue, "", 0},
                                           NonBlockingCase{"Report", 2, "abc\n", kUpToFirstPrompt + "\r\n", k6101, 1}),
                         case_name);

// ---------------------------------------------------------------------------
// A caller that blocks or ignores signals before it starts the program. A
// write to a pipe without a reader still fails instead of killing, the pause
// still waits for its command, and the command gets SIGPIPE and SIGXFSZ as
// the caller gave them and the caller's signal mask.

struct CallerSignalsCase {
  const char* name;
  const char* blocked;  // as signal_launcher takes them
  const char* ignored;
  std::vector<std::string> command_signals;  // what the recorder finds
};

class PosixCallerSignals : public ::testing::TestWithParam<CallerSignalsCase> {
 protected:
  RunResult run(StdoutKind out, const std::string& input, const Env& env, const TempDir& dir) {
    const CallerSignalsCase& c = GetParam();
    RunRequest req;
    req.in = StdinKind::Pipe;
    req.out = out;
    req.cwd = dir.path();
    req.env = env;
    req.input = input_of(input);
    req.command = with_program({kSignalLauncher, c.blocked, c.ignored});
    return run_matris(req);
  }
};

TEST_P(PosixCallerSignals, WriteToPipeWithoutReaderFails) {
  TempDir dir;
  RunResult r = run(StdoutKind::WidowedPipe, "abc\n", {}, dir);
  expect_exit(r, 1);
  EXPECT_EQ(r.err, k6101);
}

TEST_P(PosixCallerSignals, PauseWaitsForItsCommand) {
  TempDir dir;
  RunResult r = run(StdoutKind::Pipe, typed(kElementLines) + "sleep 0.2; echo done\n", {}, dir);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogueBeforeEnd + "done\n" + kFinalLineEnd);
  EXPECT_EQ(r.err, "");
}

TEST_P(PosixCallerSignals, CommandGetsTheCallersSignals) {
  TempDir dir;
  Env env = recorder_env(dir);
  env.emplace_back("MATRIS_E2E_RECORD_SIGNALS", "1");
  RunResult r = run(StdoutKind::Pipe, typed(kElementLines) + "ver\n", env, dir);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  std::vector<std::string> expected = {kRecorder, "-c", "ver"};
  expected.insert(expected.end(), GetParam().command_signals.begin(), GetParam().command_signals.end());
  expect_recorded(dir.file("record"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Posix, PosixCallerSignals,
    ::testing::Values(
        CallerSignalsCase{"AsUsual", "-", "-", {"SIGPIPE=default", "SIGXFSZ=default", "blocked="}},
        CallerSignalsCase{"PipeFileSizeAndChildBlocked",
                          "PIPE,XFSZ,CHLD",
                          "-",
                          {"SIGPIPE=default", "SIGXFSZ=default", "blocked=PIPE,XFSZ,CHLD"}},
        CallerSignalsCase{"ChildIgnored", "-", "CHLD", {"SIGPIPE=default", "SIGXFSZ=default", "blocked="}},
        CallerSignalsCase{
            "PipeAndFileSizeIgnored", "-", "PIPE,XFSZ", {"SIGPIPE=changed", "SIGXFSZ=changed", "blocked="}},
        CallerSignalsCase{"AllBlockedAndIgnored",
                          "PIPE,XFSZ,CHLD",
                          "PIPE,XFSZ,CHLD",
                          {"SIGPIPE=changed", "SIGXFSZ=changed", "blocked=PIPE,XFSZ,CHLD"}}),
    case_name);

// ---------------------------------------------------------------------------
// A small stack limit (prlimit --stack) that the caller sets: the pause's
// command runs on every way the interpreter is looked for, as it does with an
// empty reply, which needs no command.

const std::string kSmallStack = "--stack=24576";

// What COMSPEC names.
enum class Comspec { Recorder, Missing, NotExecutable, Unset };

struct SmallStackCase {
  const char* name;
  Comspec comspec;
};

class PosixSmallStack : public ::testing::TestWithParam<SmallStackCase> {
 protected:
  static RunResult run(const TempDir& dir, const std::string& reply, const Env& env) {
    RunRequest req = reply_request(dir, StdinKind::Pipe, StdoutKind::Pipe, reply, env);
    req.command = with_program({"prlimit", kSmallStack, "--"});
    return run_matris(req);
  }
};

TEST_P(PosixSmallStack, CommandRunsUnderTheLimit) {
  TempDir probe_dir;
  RunResult probe = run(probe_dir, "", {});
  if (!probe.exited || probe.exit_code != 0) {
    GTEST_SKIP() << "this build of the program does not even end a run without a command under prlimit " << kSmallStack
                 << " (" << describe(probe) << "), as a sanitizer's runtime does not";
  }
  TempDir dir;
  write_file(dir.file("not-executable"), "#!/bin/sh\n", 0644);
  Env env = {{"MATRIS_E2E_RECORD", dir.file("record")}};
  switch (GetParam().comspec) {
    case Comspec::Recorder: env.emplace_back("COMSPEC", kRecorder); break;
    case Comspec::Missing: env.emplace_back("COMSPEC", dir.file("missing")); break;
    case Comspec::NotExecutable: env.emplace_back("COMSPEC", dir.file("not-executable")); break;
    case Comspec::Unset: break;
  }
  RunResult r = run(dir, kShellNameReply, env);
  expect_exit(r, 0);
  EXPECT_EQ(r.out, kFullDialogue);
  EXPECT_EQ(r.err, "");
  if (GetParam().comspec == Comspec::Recorder) {
    expect_recorded(dir.file("record"), recorded_run(kRecorder, kShellNameReply));
  } else {
    expect_recorded(dir.file("record"), std::nullopt);
    expect_file(dir.file("zero.txt"), "/bin/sh");
  }
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixSmallStack,
                         ::testing::Values(SmallStackCase{"ComspecNamesTheInterpreter", Comspec::Recorder},
                                           SmallStackCase{"ComspecMissing", Comspec::Missing},
                                           SmallStackCase{"ComspecNotExecutable", Comspec::NotExecutable},
                                           SmallStackCase{"ComspecUnset", Comspec::Unset}),
                         case_name);

}  // namespace
}  // namespace matris_e2e
