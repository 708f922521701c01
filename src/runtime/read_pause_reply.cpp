#include "runtime/read_pause_reply.h"

#include "conio/console_unit.h"
#include "conio/input_reads.h"
#include "conio/input_record.h"
#include "platform/platform.h"

namespace {

std::int32_t read_console_reply(char (&reply)[reply_capacity + 1]) {
  // One request, past the unit's buffer; a failed or ended read is an empty reply.
  auto* bytes = reinterpret_cast<std::uint8_t*>(reply);
  std::int32_t n = read_input(platform::StdHandle::Input, bytes, reply_capacity);
  drop_unread_rest_of_line(bytes, n, reply_capacity);
  return n >= 3 ? n - 2 : 0;
}

std::int32_t read_record_reply(char (&reply)[reply_capacity + 1]) {
  std::int32_t count = 0;
  for (;;) {
    std::uint8_t c = next_input_char(*console_unit);
    if (c == '\n') break;
    if (c == '\r') {
      next_input_char(*console_unit);  // the LF of a CR LF pair, unexamined
      break;
    }
    if (count < reply_capacity) reply[count++] = static_cast<char>(c);
  }
  return count;
}

}  // namespace

std::int32_t read_pause_reply(char (&reply)[reply_capacity + 1]) {
  return stdin_is_device() ? read_console_reply(reply) : read_record_reply(reply);
}
