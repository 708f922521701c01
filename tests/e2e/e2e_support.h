// Shared pieces of the end-to-end tests: the runner of the built program and
// the expected bytes that every kind of test shares, under one namespace;
// input typed at a terminal, run descriptions and the checks every run goes
// through.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "expected_bytes.h"
#include "program_runner.h"
#include "temp_dir.h"

#ifndef MATRIS_E2E_RECORDER
#define MATRIS_E2E_RECORDER ""
#endif
#ifndef MATRIS_E2E_EMULATOR_LIMITS
#define MATRIS_E2E_EMULATOR_LIMITS ""
#endif

namespace matris_e2e {

// The runner, the expected bytes, the case names and the way cases show in
// messages.
using namespace matris_test;  // NOLINT(google-build-using-namespace)

// What a recorder program left in its file: fields each ended by a zero
// byte; a last field without its zero byte is marked as such.
inline std::vector<std::string> recorded_fields(const std::string& path, bool* exists) {
  std::string bytes = read_file(path, exists);
  std::vector<std::string> fields;
  std::string field;
  for (char ch : bytes) {
    if (ch == '\0') {
      fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  if (!field.empty()) fields.push_back(field + "<unterminated>");
  return fields;
}

inline std::vector<InputChunk> input_of(const std::string& bytes) { return {InputChunk{bytes, ""}}; }

inline const char* stdin_name(StdinKind k) {
  switch (k) {
    case StdinKind::Terminal: return "terminal";
    case StdinKind::File: return "file";
    case StdinKind::Pipe: return "pipe";
    case StdinKind::DevNull: return "/dev/null";
    case StdinKind::Closed: return "closed";
    case StdinKind::WriteOnlyFile: return "write-only file";
    case StdinKind::SequencedPacketSocket: return "sequenced-packet socket";
    case StdinKind::DatagramSocket: return "datagram socket";
    case StdinKind::StreamSocket: return "stream socket";
  }
  return "?";
}

inline const char* stdout_name(StdoutKind k) {
  switch (k) {
    case StdoutKind::Terminal: return "terminal";
    case StdoutKind::SecondTerminal: return "second terminal";
    case StdoutKind::File: return "file";
    case StdoutKind::Pipe: return "pipe";
    case StdoutKind::DevNull: return "/dev/null";
    case StdoutKind::DevFull: return "/dev/full";
    case StdoutKind::Closed: return "closed";
    case StdoutKind::ReadOnlyFile: return "read-only file";
    case StdoutKind::WidowedPipe: return "pipe without reader";
    case StdoutKind::FullNonBlockingPipe: return "full non-blocking pipe";
    case StdoutKind::SequencedPacketSocket: return "sequenced-packet socket";
    case StdoutKind::DatagramSocket: return "datagram socket";
  }
  return "?";
}

inline std::string describe(const RunResult& r) {
  std::string d;
  if (!r.setup_error.empty()) d += "runner failed: " + r.setup_error + "; ";
  if (r.timed_out) d += "timed out; ";
  if (r.exited) d += "exit code " + std::to_string(r.exit_code);
  if (r.signaled) d += "killed by signal " + std::to_string(r.signal);
  if (!r.early_ends.empty()) d += "; " + r.early_ends;
  return d;
}

// The run happened, ended by itself, and exited with `code`.
inline void expect_exit(const RunResult& r, int code) {
  ASSERT_TRUE(r.setup_error.empty()) << r.setup_error;
  EXPECT_FALSE(r.timed_out) << describe(r);
  EXPECT_TRUE(r.exited) << describe(r);
  EXPECT_EQ(r.exit_code, code) << describe(r);
}

// The prompt for the `k`th element read (from 0): the four of the first
// matrix, then the four of the second, each row by row.
inline std::string element_prompt(std::size_t k) {
  return prompt(1 + static_cast<int>(k % 4 / 2), 1 + static_cast<int>(k % 2));
}

// The run exited with `code`, having written exactly `out` and `err`.
inline void expect_run(const RunResult& r, int code, const std::string& out, const std::string& err) {
  expect_exit(r, code);
  EXPECT_EQ(r.out, out) << describe(r);
  EXPECT_EQ(r.err, err) << describe(r);
}

using Env = std::vector<std::pair<std::string, std::string>>;

// Text as typed at a terminal: every control byte but LF, and DEL (the erase
// key), behind Ctrl+V, so that it reaches the program as a byte of the line.
inline std::string for_terminal(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte < 0x20 && ch != '\n') || byte == 0x7F) out += '\x16';
    out += ch;
  }
  return out;
}

// matris.exe runs under Wine (MATRIS_LAUNCHER=wine).
inline bool under_wine() {
  std::vector<std::string> command = program_command();
  return command.size() >= 2 && std::filesystem::path(command.front()).filename() == "wine";
}

// A limit of the emulator that runs a cross build's program (qemu-user), each
// named as its probe in cmake/probes/: posix_spawn that cannot report a
// failed exec (vfork emulated by fork), and the emulator's own line on
// standard error when the program ends by SIGQUIT.
enum class EmulatorLimit { SpawnReportsExecFailure, QuitLeavesNoOutput };

// Whether the probe of `limit` showed it under this build's emulator at
// configure time (cmake/emulator_limits.cmake; the build names them in
// MATRIS_E2E_EMULATOR_LIMITS). A test leaves out only the one check that
// meets the limit.
inline bool emulator_shows(EmulatorLimit limit) {
  const std::string name =
      limit == EmulatorLimit::SpawnReportsExecFailure ? "spawn_reports_exec_failure" : "quit_leaves_no_output";
  return (std::string(",") + MATRIS_E2E_EMULATOR_LIMITS + ",").find("," + name + ",") != std::string::npos;
}

// The name Wine gives a Unix path: drive Z: is the Unix root.
inline std::string windows_path(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& ch : path) {
    if (ch == '/') ch = '\\';
  }
  return path;
}

// A run with standard input `in` and standard output `out`, given `input`.
inline RunRequest request(StdinKind in, StdoutKind out, std::vector<InputChunk> input) {
  RunRequest req;
  req.in = in;
  req.out = out;
  req.input = std::move(input);
  return req;
}

// `req` run in `dir`, with `env` added to the environment.
inline RunRequest in_dir(RunRequest req, const TempDir& dir, Env env = {}) {
  req.cwd = dir.path();
  req.env = std::move(env);
  return req;
}

// A run in `dir` of the reference elements, then `reply` and Enter at the
// pause, with `env` added to the environment.
inline RunRequest reply_request(const TempDir& dir, StdinKind in, StdoutKind out, const std::string& reply,
                                Env env = {}) {
  return in_dir(request(in, out, input_of(typed(kElementLines) + reply + "\n")), dir, std::move(env));
}

// The file at `path` exists and holds exactly `bytes`.
inline void expect_file(const std::string& path, const std::string& bytes) {
  bool exists = false;
  EXPECT_EQ(read_file(path, &exists), bytes) << path;
  EXPECT_TRUE(exists) << path << " was not made";
}

// Nothing exists at `path`.
inline void expect_no_file(const std::string& path) {
  bool exists = false;
  read_file(path, &exists);
  EXPECT_FALSE(exists) << path << " exists";
}

// ---------------------------------------------------------------------------
// The recorders (argv_recorder.cpp here, windows/command_line_recorder.cpp
// under Wine), which stand in for a command interpreter and write what they
// were started with to the file MATRIS_E2E_RECORD names.

inline const std::string kRecorder = MATRIS_E2E_RECORDER;

// The environment that makes the recorder the interpreter, recording in `dir`.
inline Env recorder_env(const TempDir& dir) {
  return {{"COMSPEC", kRecorder}, {"MATRIS_E2E_RECORD", dir.file("record")}};
}

// command_line_recorder.exe, the recorder of matris.exe under Wine, named by
// MATRIS_WINDOWS_RECORDER. Its file holds its command line and the file it
// was started from, each ended by a zero byte.
inline std::string recorder_exe() {
  const char* path = std::getenv("MATRIS_WINDOWS_RECORDER");
  return path ? path : "";
}

// The command line that the pause gives the interpreter named `comspec` for
// the command text `text` (on Windows, where the interpreter gets one line).
inline std::string interpreter_command_line(const std::string& comspec, const std::string& text) {
  return comspec + " /c " + text;
}

// What the recorder started as `name` records for `command`.
inline std::vector<std::string> recorded_run(const std::string& name, const std::string& command) {
  return {name, "-c", command, "SIGPIPE=default"};
}

// The recorder that writes to `path` ran and received exactly `fields`;
// nullopt: no recorder ran.
inline void expect_recorded(const std::string& path, const std::optional<std::vector<std::string>>& fields) {
  bool ran = false;
  const std::vector<std::string> got = recorded_fields(path, &ran);
  if (!fields) {
    EXPECT_FALSE(ran) << "an interpreter ran with " << ::testing::PrintToString(got);
    return;
  }
  ASSERT_TRUE(ran) << "no interpreter ran";
  EXPECT_EQ(got, *fields);
}

// A reply that makes the shell running it write its own name ($0) to zero.txt.
inline const std::string kShellNameReply = "printf %s \"$0\" > zero.txt";

// ---------------------------------------------------------------------------
// A real command run by the system's interpreter at the pause: the program
// waits for it, its output lands between the pause message and the final line
// end, and its status never becomes the program's.

struct CommandCase {
  const char* name;
  StdinKind in;
  StdoutKind out;
  Env env;
  std::string reply;
  std::string out_bytes;
  const char* file = nullptr;  // a file the command writes in the working directory
  const char* file_bytes = nullptr;
};

using matris_test::PrintTo;

// Runs the reference dialogue with the case's reply and checks the output,
// the status 0 and the file the command makes.
inline void expect_command_runs(const CommandCase& c) {
  TempDir dir;
  expect_run(run_matris(reply_request(dir, c.in, c.out, c.reply, c.env)), 0, c.out_bytes, "");
  if (c.file) expect_file(dir.file(c.file), c.file_bytes);
}

}  // namespace matris_e2e
