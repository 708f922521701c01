// The runner's side of a run's standard handles: what the child gets as
// descriptors 0, 1 and 2, and the ends the runner keeps to feed and read it.
#pragma once

#include <stdexcept>
#include <string>

#include "program_runner.h"

namespace matris_test {

// The runner itself failed; the run does not happen.
struct SetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An owned descriptor, closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

struct BoundHandles {
  Fd child[3];           // the child's 0, 1 and 2; one not open is closed there
  int controlling = -1;  // the terminal (one of child[]) the child takes as its own
  Fd stdin_writer;       // pipe write end or terminal master for input
  Fd stdin_master;       // stdin's terminal master when stdout is elsewhere
  Fd stdout_reader;      // pipe read end or terminal master for output
  Fd stderr_reader;
  // The runner's own slave descriptor, opened apart and non-blocking, of the
  // terminal that stdout_reader and of the one that stdin_master reads: it
  // keeps the master from reporting its end before the runner says so, and
  // carries the end mark (see program_runner.cpp).
  Fd stdout_peer;
  Fd stdin_peer;
  std::string stdout_file;  // a file of the output, read after the run
  std::string filler;       // what a full non-blocking pipe held before the start
  TerminalMode stdin_mode;  // standard input a terminal: the mode it was set to
};

// The mode of the terminal that `fd` (either side) belongs to; throws
// SetupError when it cannot be read.
TerminalMode terminal_mode_of(int fd);

// Sets the terminal that `fd` (either side) belongs to to `setting`; throws
// SetupError when it cannot.
void set_terminal_mode(int fd, TerminalSetting setting);

// Makes every handle of `request`, its files in `scratch`; throws SetupError.
BoundHandles bind_handles(const RunRequest& request, const TempDir& scratch);

// Sets O_NONBLOCK on `fd`.
void set_nonblocking(int fd);

}  // namespace matris_test
