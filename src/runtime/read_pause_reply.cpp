#include "runtime/read_pause_reply.h"

#include "conio/console_unit.h"
#include "conio/input_record.h"
#include "conio/record_sources.h"

namespace {

// Redirected input: the next line of the records, continuing where the last
// input statement left off. A CR or an LF ends it; after a CR one byte more
// goes unexamined (the LF of a CR LF pair); its first reply_capacity bytes
// are kept and the rest of the line is dropped.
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
  if (stdin_is_device()) return read_console_reply(reinterpret_cast<std::uint8_t*>(reply), reply_capacity);
  return read_record_reply(reply);
}
