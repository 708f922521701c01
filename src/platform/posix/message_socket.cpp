// POSIX back end: standard input on a socket that keeps its messages apart.
#include "platform/posix/message_socket.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/held_bytes.h"

namespace platform::posix {
namespace {

// The longest message the back end takes: the longest datagram an IP socket
// carries (65,535 bytes), rounded up. A local socket may carry longer ones
// (up to its send buffer, about 208 KiB by default); those are reported as a
// failed read instead of being held in ever more memory.
constexpr std::int32_t longest_message = 65536;

// The message taken from the socket whose bytes the requests have not all
// taken yet.
struct HeldMessage {
  std::uint8_t bytes[longest_message] = {};
  std::int32_t next = 0;  // the next byte to deliver
  std::int32_t end = 0;   // the bytes held
};
HeldMessage held_message;

// One receive of the next message into the held bytes, with `flags`.
// Returns its length, or -1 when the socket fails or the message did not
// fit (the system drops the rest of a message it truncates, unless peeking).
ssize_t receive_message(int fd, int flags) {
  iovec part{held_message.bytes, sizeof held_message.bytes};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  ssize_t n = recvmsg(fd, &header, flags);
  if (n >= 0 && (header.msg_flags & MSG_TRUNC) != 0) {
    errno = EMSGSIZE;
    return -1;
  }
  return n;
}

// The next message, whole: looked at first without taking it, so that one
// too long to hold, or the empty one that ends the input, stays in the
// socket, and only then taken. Returns its length, 0 at the end, -1 on
// failure.
std::int32_t take_next_message(int fd) {
  std::int32_t length = read_retried(fd, [fd] { return receive_message(fd, MSG_PEEK); });
  if (length <= 0) return length;
  return read_retried(fd, [fd] { return receive_message(fd, 0); });
}

}  // namespace

bool is_message_socket(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type != SOCK_STREAM;
}

std::int32_t read_message_socket(int fd, std::uint8_t* buffer, std::int32_t capacity) {
  return hand_out_held(held_message.bytes, held_message.next, held_message.end, buffer, capacity,
                       [fd] { return take_next_message(fd); });
}

}  // namespace platform::posix
