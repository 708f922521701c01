// Transfers on a descriptor of the POSIX back end, whatever the caller made
// of it: interrupted calls are made again, and a non-blocking descriptor is
// waited for; and the mode of a terminal. The calls the terminal's line
// gathering makes (terminal_input.cpp) are these alone.
#pragma once

#include <cerrno>
#include <cstdint>
#include <sys/types.h>
#include <termios.h>

namespace platform::posix {

// True when `error` says that a non-blocking descriptor is not ready.
bool would_block(int error);

enum class Readiness { ForReading, ForWriting };

// Waits until a non-blocking descriptor is ready, or shows a condition that
// the next call turns into its result (an end, a hang-up, an error); false
// when poll itself fails.
bool wait_until_ready(int fd, Readiness readiness);

// Makes `read_call` (a read of `fd`, answering as read(2) does) until it
// is neither interrupted nor finds a non-blocking `fd` not ready, which is
// waited for. Returns the bytes it delivered, 0 at the end, -1 on failure.
template <typename ReadCall>
std::int32_t read_retried(int fd, ReadCall read_call) {
  for (;;) {
    ssize_t n = read_call();
    if (n >= 0) return static_cast<std::int32_t>(n);
    if (would_block(errno)) {
      if (!wait_until_ready(fd, Readiness::ForReading)) return -1;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

// One read of at most `capacity` bytes: the bytes delivered, 0 at the end,
// -1 when the read failed.
std::int32_t read_descriptor(int fd, std::uint8_t* buffer, std::int32_t capacity);

// The terminal mode of `fd` into `mode`; false when `fd` is no terminal or
// no longer answers (a terminal that hung up).
bool read_terminal_mode(int fd, termios& mode);

}  // namespace platform::posix
