// Starts the built matris program with its standard handles bound to
// terminals, files, pipes or devices, feeds it input and captures every byte
// it writes, its exit status and whether a signal ended it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace matris_e2e {

enum class StdinKind {
  Terminal,       // a pseudo-terminal in canonical mode, echo off
  File,           // a regular file holding the input bytes
  Pipe,           // a pipe, written by the runner and then closed
  DevNull,        // /dev/null
  Closed,         // descriptor 0 closed
  WriteOnlyFile,  // a regular file holding the input bytes, opened for writing only
};

enum class StdoutKind {
  Terminal,        // the stdin terminal when stdin is one, else a terminal of its own
  SecondTerminal,  // always a terminal of its own, separate from stdin's
  File,            // a regular file, read back after the run
  Pipe,            // a pipe read by the runner
  DevNull,         // /dev/null
  DevFull,         // /dev/full
  Closed,          // descriptor 1 closed
  ReadOnlyFile,    // an empty regular file opened for reading only
  WidowedPipe,     // a pipe whose read end is closed before the start
};

enum class StderrKind {
  Pipe,
  Closed,
};

// One piece of input. When `after` is not empty, the bytes are sent only once
// standard output has shown that text; a terminal receives them as typed keys.
// `delay_ms` holds them back that long after the previous piece went out, so
// that a pipe is written in pieces.
struct InputChunk {
  std::string bytes;
  std::string after;
  int delay_ms = 0;
};

struct RunRequest {
  StdinKind in = StdinKind::Pipe;
  StdoutKind out = StdoutKind::Pipe;
  StderrKind err = StderrKind::Pipe;
  std::vector<InputChunk> input;
  // Variables added to the environment, which otherwise is the runner's
  // own without any COMSPEC (whatever the case of its name).
  std::vector<std::pair<std::string, std::string>> env;
  // Working directory of the program; empty means a fresh private one.
  std::string cwd;
  // The command to start; empty means program_command().
  std::vector<std::string> command;
  // Standard input's terminal starts in raw mode (no line editing, no
  // CR-to-LF mapping, no signals), as a console emulator such as Wine's
  // sets it once it reads: keys typed before that arrive unchanged.
  bool raw_terminal = false;
  // Standard input's pipe is non-blocking on the program's side.
  bool nonblocking_stdin = false;
  double timeout_seconds = 10.0;
};

struct RunResult {
  std::string out;             // standard output (terminal, pipe or file)
  std::string err;             // standard error
  std::string stdin_terminal;  // what appeared on stdin's terminal when it is not stdout's
  bool timed_out = false;
  bool exited = false;
  int exit_code = -1;
  bool signaled = false;
  int signal = 0;
  std::string setup_error;  // the runner itself failed; the run did not happen
};

// The program to start: MATRIS_PROGRAM or the path built with the tests,
// prefixed by the words of MATRIS_LAUNCHER (e.g. "wine") when that is set.
std::vector<std::string> program_command();

RunResult run_matris(const RunRequest& request);

// A temporary directory removed with everything in it at scope exit.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path, bool* exists = nullptr);
void write_file(const std::string& path, const std::string& bytes, unsigned mode = 0644);

}  // namespace matris_e2e
