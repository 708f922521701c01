// Writes that the world refuses or holds back, and callers that start the
// program in an odd state: a file-size limit at each kind of write, standard
// output and standard error as full non-blocking pipes, signals blocked or
// ignored by the caller, and a small stack limit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"

#ifndef MATRIS_E2E_SIGNAL_LAUNCHER
#define MATRIS_E2E_SIGNAL_LAUNCHER ""
#endif

namespace matris_e2e {
namespace {

const std::string kSignalLauncher = MATRIS_E2E_SIGNAL_LAUNCHER;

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

INSTANTIATE_TEST_SUITE_P(Posix, PosixFileSizeLimit,
                         ::testing::Values(FileSizeCase{"Record", 500, false, kReferenceInput,
                                                        kFullDialogue.substr(0, 500), write_error(6422), 1},
                                           FileSizeCase{"RecordLineEnd", kUpToFirstPrompt.size() + 1, false,
                                                        kReferenceInput, kUpToFirstPrompt + "\r", write_error(6422), 1},
                                           FileSizeCase{"PauseMessage", kPauseMessageAt + 12, false, kReferenceInput,
                                                        kFullDialogueBeforeEnd.substr(0, kPauseMessageAt + 12), "", 0},
                                           FileSizeCase{"FinalLineEnd", kFullDialogue.size() - 1, false,
                                                        kReferenceInput,
                                                        kFullDialogue.substr(0, kFullDialogue.size() - 1), "", 0},
                                           FileSizeCase{"Report", 10, true, "abc\n", kUpToFirstPrompt + "\r\n",
                                                        read_error(6101).substr(0, 10), 1}),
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
  StdoutKind out;  // one of the two is the full non-blocking pipe
  StderrKind err;
  std::string input;
  std::string out_bytes;
  std::string err_bytes;
  int code;
};

class PosixNonBlockingOutput : public ::testing::TestWithParam<NonBlockingCase> {};

TEST_P(PosixNonBlockingOutput, EveryByteArrives) {
  const NonBlockingCase& c = GetParam();
  RunRequest req = request(StdinKind::File, c.out, input_of(c.input));
  req.err = c.err;
  RunResult r = run_matris(req);
  expect_exit(r, c.code);
  std::string& slow = c.out == StdoutKind::FullNonBlockingPipe ? r.out : r.err;
  ASSERT_FALSE(r.filler.empty());
  ASSERT_TRUE(slow.starts_with(r.filler)) << "what the pipe held before the start does not come first";
  slow.erase(0, r.filler.size());
  EXPECT_EQ(r.out, c.out_bytes);
  EXPECT_EQ(r.err, c.err_bytes);
}

INSTANTIATE_TEST_SUITE_P(Posix, PosixNonBlockingOutput,
                         ::testing::Values(NonBlockingCase{"Output", StdoutKind::FullNonBlockingPipe, StderrKind::Pipe,
                                                           kReferenceInput, kFullDialogue, "", 0},
                                           NonBlockingCase{"Report", StdoutKind::Pipe, StderrKind::FullNonBlockingPipe,
                                                           "abc\n", kUpToFirstPrompt + "\r\n", read_error(6101), 1}),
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
  EXPECT_EQ(r.err, read_error(6101));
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
    // Under an emulator whose posix_spawn cannot report a failed exec, the
    // file that is not executable is taken as started: /bin/sh never runs.
    const bool left_out =
        GetParam().comspec == Comspec::NotExecutable && emulator_shows(EmulatorLimit::SpawnReportsExecFailure);
    if (!left_out) expect_file(dir.file("zero.txt"), "/bin/sh");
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
