// The platform layer: the few operating-system services the program needs,
// declared in the program's own terms. Each back end (posix/, win32/, and the
// fake one of the tests) implements every function declared here; nothing
// above this layer includes a system header. What is the same on every back
// end is written once beside this header: the shell conventions
// (shell_conventions.h) and the lookup of environment names
// (environment_value.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The three standard handles, valued as the units name them.
enum class StdHandle : std::int32_t { Input = 0, Output = 1, Error = 2 };

// Prepares the process for the program: on POSIX, SIGPIPE and SIGXFSZ are
// ignored so that a write to a pipe without a reader, or past a file-size
// limit, fails instead of killing the process. Installs no other signal or
// console-control handling.
void prepare_process();

// What a standard handle is, in the kinds the program treats differently.
enum class HandleKind {
  Terminal,     // a terminal (on Windows a console) that hands over typed lines
  OtherDevice,  // any other character device; also a handle that is missing,
                // invalid or of a type that cannot be told
  RegularFile,  // a regular file (on Windows a disk file)
  Stream,       // a pipe, a FIFO or a socket of any type (on Windows any pipe)
};

// What the standard handle `handle` is: to be called once per handle,
// before any transfer on it. A handle that is missing, invalid or of a type
// that cannot be told is OtherDevice. A terminal on standard output or
// standard error may be given as OtherDevice, where the back end need not
// tell one (output treats both alike). Whatever else the transfers on the
// handle go by is learnt here as well and kept by the back end, which from
// then on chooses each transfer's way by what it kept, never by asking
// again what the handle is: on POSIX whether standard input's terminal
// edits lines and whether its socket keeps its messages apart (a Stream
// either way), on Windows which calls and routine a pipe end needs.
HandleKind classify_handle(StdHandle handle);

// How a read request ended.
enum class ReadOutcome {
  Delivered,  // `count` bytes arrived, at least one
  EndOfFile,  // nothing more to read (a broken pipe included)
  Failed,     // the request failed
  Aborted,    // a console interrupt cancelled it before any byte came; it may be made again
};

struct ReadResult {
  std::int32_t count;  // bytes delivered; 0 unless the outcome is Delivered
  ReadOutcome outcome;
};

// One read request of at most `capacity` bytes into `buffer`. A handle that
// is not ready yet (non-blocking) is waited for. On a console, one typed line
// arrives per request, ending in CR LF (also a line ended by the end-of-file
// key after some characters); a line longer than the request leaves its rest
// for the next ones, which get it without waiting for more typing, and no
// line typed after it is taken from the console before it is asked for. A
// terminal that does not deliver lines itself (not in canonical mode; on
// Windows a console whose line input is off) is read as one in line mode: a
// CR or an LF ends the line as Enter does (the LF of a CR LF pair belongs to
// the line end before it), every other byte, 0x04 included, is a character
// of the line, and its mode is never changed.
// On a socket that keeps its messages apart, each message is taken whole
// and its bytes go to the requests in turn, as a byte stream's would; an
// empty message is the end of the input, and a message longer than the back
// end holds (64 KiB on POSIX) fails the request and stays unread.
ReadResult read_request(StdHandle handle, std::uint8_t* buffer, std::int32_t capacity);

// Why a write request stopped short.
enum class WriteFailure { None, DiskFull, AccessDenied, LockViolation, Other };

struct WriteResult {
  std::int32_t written;  // bytes transferred before the request stopped
  WriteFailure failure;  // None when no error was reported
};

// One write request: writes until every byte is out or the system fails
// (interrupted calls are retried, and a handle that cannot take bytes yet is
// waited for). `written` < `count` with `failure` None means a call wrote no
// byte although the system reported no error.
WriteResult write_request(StdHandle handle, const std::uint8_t* bytes, std::int32_t count);

// Whether the system is of the NT family (its version's top bit is clear).
bool query_os_is_nt_family();

// The environment entry ("name=value", as the process received it) at
// `cursor`, which starts at 0 and is moved on to the next entry; nullptr
// after the last. Entries stay in place for the whole run. Names are looked
// up in them by environment_value (environment_value.h).
const char* next_environment_entry(std::size_t& cursor);

// Whether a file of this path exists; a directory does not count.
bool file_exists(const char* path);

// Why a program could not be run.
enum class SpawnFailure { None, NotFound, AccessDenied, Other };

struct SpawnResult {
  SpawnFailure failure;    // None when the program ran
  std::int32_t exit_code;  // its exit code when it ran
};

// The argument list of an interpreter call: the name as supplied, the switch
// and the command text.
struct CommandArguments {
  const char* program_name;
  const char* switch_text;
  const char* command_text;
};

// Starts the program at `path` with the given arguments, sharing the
// standard handles, environment and current directory, and waits without a
// time limit until it ends.
SpawnResult start_program_and_wait(const char* path, const CommandArguments& arguments);

// Memory for the program's own storage; nullptr when none can be obtained.
void* allocate_memory(std::size_t size);
void release_memory(void* memory);

// Ends the process at once with `status`.
[[noreturn]] void exit_process(std::int32_t status);

// The conventions by which the pause finds and runs a command interpreter.
struct ShellConventions {
  const char* nt_interpreter;     // default interpreter on an NT-family system
  const char* other_interpreter;  // default interpreter otherwise
  const char* switch_text;        // the switch put before the command text
  const char* path_separators;    // characters that make a name a path
  const char* relative_prefix;    // put before a name to make it relative
  const char* const* extensions;  // tried in order on a name without a dot
  std::size_t extension_count;
  char search_list_separator;       // separates the directories of PATH
  char directory_joiner;            // put between a directory and a name
  const char* directory_end_chars;  // a directory ending in one needs no joiner
  std::size_t longest_path;         // the longest path, in bytes, the calls above take
};

// The conventions of this platform: one of the sets of shell_conventions.h.
const ShellConventions& shell_conventions();

}  // namespace platform
