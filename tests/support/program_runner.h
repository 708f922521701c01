// Starts a program (the built matris by default) with its standard handles
// bound to terminals, files, pipes or devices, feeds it input and captures
// every byte it writes, its exit status and whether a signal ended it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"

namespace matris_test {

enum class StdinKind {
  Terminal,       // a pseudo-terminal in canonical mode, echo off
  File,           // a regular file holding the input bytes
  Pipe,           // a pipe, written by the runner and then closed
  DevNull,        // /dev/null
  Closed,         // descriptor 0 closed
  WriteOnlyFile,  // a regular file holding the input bytes, opened for writing only
  // A local socket that keeps its messages apart, sequenced-packet or
  // datagram, written by the runner and then closed: each InputChunk is one
  // message (an empty chunk an empty message). A datagram socket shows its
  // reader no end when the writer closes.
  SequencedPacketSocket,
  DatagramSocket,
  StreamSocket,  // a local byte-stream socket, written and closed as a pipe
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
  // A pipe full and non-blocking, read slowly (see below).
  FullNonBlockingPipe,
  // A local socket that keeps its messages apart, read by the runner a
  // message at a time; the datagram one until the program has ended, since
  // it shows no end.
  SequencedPacketSocket,
  DatagramSocket,
};

// FullNonBlockingPipe: a pipe that is non-blocking on the program's side and
// full before the start (RunResult::filler), read only after a while and
// then in small bites with pauses, so that the program's writes meet EAGAIN
// again and again.
enum class StderrKind {
  Pipe,
  Closed,
  FullNonBlockingPipe,
};

// The modes a terminal on standard input can be in. Echo is off in each,
// so that the terminal shows only what the program writes.
enum class TerminalSetting {
  Typing,    // canonical lines, signals from the keyboard, Ctrl+V quoting the next key
  KeyByKey,  // as Typing, but not canonical: each key as it comes (stty -icanon min 1 time 0)
  Polling,   // as KeyByKey, but a read returns at once, with nothing when no key came (min 0 time 0)
  // Raw mode (no line editing, no CR-to-LF mapping, no signals), as a
  // console emulator such as Wine's sets it once it reads: keys typed before
  // that arrive unchanged.
  Raw,
  // As Typing, with '#' as the end-of-line character (stty eol '#'): it
  // ends a line as LF does and stays in it.
  TypingWithEol,
};

// One piece of input. When `after` is not empty, the bytes are sent only once
// standard output has shown that text; a terminal receives them as typed keys.
// `delay_ms` holds them back that long after the previous piece went out, so
// that a pipe is written in pieces.
struct InputChunk {
  std::string bytes;
  std::string after;
  int delay_ms = 0;
  // Standard input a terminal: set to this mode once the piece is due,
  // before its bytes go out, as another program on the terminal would.
  std::optional<TerminalSetting> mode_first = std::nullopt;
};

// A terminal's mode as tcgetattr gives it: its flags and control characters.
struct TerminalMode {
  unsigned long input_flags = 0;
  unsigned long output_flags = 0;
  unsigned long control_flags = 0;
  unsigned long local_flags = 0;
  std::string control_characters;
  bool operator==(const TerminalMode&) const = default;
};

// The mode in hexadecimal, for messages.
std::string describe(const TerminalMode& mode);
inline void PrintTo(const TerminalMode& mode, std::ostream* out) { *out << describe(mode); }

struct RunRequest {
  StdinKind in = StdinKind::Pipe;
  StdoutKind out = StdoutKind::Pipe;
  StderrKind err = StderrKind::Pipe;
  std::vector<InputChunk> input;
  // StdinKind::File: this existing file instead of one holding the input.
  std::string stdin_file;
  // StdoutKind::File: this file, made empty, instead of one of the runner's.
  std::string stdout_file;
  // StdinKind::Pipe: the whole input and the pipe's end are in the pipe
  // before the program starts (at most a pipe's capacity), so that every
  // read takes what it asks for; a message socket holds every message
  // before the start.
  bool prefilled_pipe = false;
  // Variables added to the environment, which otherwise is the runner's
  // own without any COMSPEC (whatever the case of its name).
  std::vector<std::pair<std::string, std::string>> env;
  // Working directory of the program; empty means a fresh private one.
  std::string cwd;
  // The command to start; empty means program_command().
  std::vector<std::string> command;
  // Words put in front of the command, such as a tracer and its options.
  std::vector<std::string> prefix;
  // How standard input's terminal is set when the program starts.
  TerminalSetting terminal = TerminalSetting::Typing;
  // Standard input's pipe is non-blocking on the program's side.
  bool nonblocking_stdin = false;
  // Standard input a terminal, standard output elsewhere: once the last
  // piece of input has gone out, the runner closes the terminal's master,
  // and the terminal hangs up.
  bool hang_up_after_input = false;
  // The started process is traced to read its peak resident memory as it
  // exits (RunResult::peak_memory_kib).
  bool peak_memory = false;
  double timeout_seconds = 10.0;
};

struct RunResult {
  std::string out;             // standard output (terminal, pipe or file)
  std::string err;             // standard error
  std::string stdin_terminal;  // what appeared on stdin's terminal when it is not stdout's
  // Standard input a terminal: its mode as set for the start, and as the
  // run left it (once the program and all it started have ended).
  TerminalMode stdin_mode_before;
  TerminalMode stdin_mode_after;
  bool timed_out = false;
  bool exited = false;
  int exit_code = -1;
  bool signaled = false;
  int signal = 0;
  double seconds = 0;         // from the start of the process to its reaped end
  long peak_memory_kib = -1;  // with RunRequest::peak_memory: VmHWM at the exit
  std::string setup_error;    // the runner itself failed; the run did not happen
  // How a stream reached its end before the started process had ended, one
  // line each: output that may be missing from the captured bytes.
  std::string early_ends;
  // What the runner put in a FullNonBlockingPipe before the start; that
  // stream's bytes begin with it.
  std::string filler;
};

// The program to start: MATRIS_PROGRAM or the path built with the tests,
// prefixed by the words of MATRIS_LAUNCHER (e.g. "wine") when that is set.
std::vector<std::string> program_command();

// The first executable file `name` in the folders of PATH (`name` itself
// when it holds a slash), or an empty string.
std::string find_on_path(const std::string& name);

// Runs the request's command until it and every stream it holds have ended,
// or its time is up (MATRIS_E2E_TIMEOUT, in seconds, overrides the
// request's for a slow launcher).
RunResult run_matris(const RunRequest& request);

}  // namespace matris_test
