// POSIX back end: transfers on a descriptor, whatever the caller made of it.
#include "platform/posix/descriptor_io.h"

#include <cerrno>
#include <cstddef>
#include <poll.h>
#include <unistd.h>

namespace platform::posix {

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool wait_until_ready(int fd, Readiness readiness) {
  pollfd entry{};
  entry.fd = fd;
  entry.events = readiness == Readiness::ForReading ? POLLIN : POLLOUT;
  for (;;) {
    if (poll(&entry, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

std::int32_t read_descriptor(int fd, std::uint8_t* buffer, std::int32_t capacity) {
  return read_retried(fd, [=] { return read(fd, buffer, static_cast<std::size_t>(capacity)); });
}

bool read_terminal_mode(int fd, termios& mode) { return tcgetattr(fd, &mode) == 0; }

}  // namespace platform::posix
