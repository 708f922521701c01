// Standard input on a socket that keeps its messages apart (a sequenced-
// packet or a datagram socket): the system hands over one message per read
// and drops whatever of it does not fit the read, so each message is taken
// whole here and its bytes go to the requests in turn, as a byte stream's
// reads would deliver them; where a message ends means nothing.
#pragma once

#include <cstdint>

namespace platform::posix {

// Start-up, once, for standard input that is a socket: whether it keeps its
// messages apart (any type but a byte stream). A socket whose type cannot be
// read is taken as a byte stream.
bool is_message_socket(int fd);

// One read request of at most `capacity` (> 0) bytes: the bytes of the
// current message not yet delivered, taking the next message first when
// none are left. Returns the bytes delivered; 0 at the end of the input,
// which is an empty message or a sequenced-packet socket whose peer has
// gone (the system tells the two alike), the message then left unread; -1
// when the socket fails, or when the next message is longer than the back
// end holds (64 KiB): that message is left unread too, since taking part of
// it would drop the rest.
std::int32_t read_message_socket(int fd, std::uint8_t* buffer, std::int32_t capacity);

}  // namespace platform::posix
