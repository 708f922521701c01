#include "runtime/read_pause_reply.h"

#include "conio/console_unit.h"
#include "conio/input_record.h"
#include "conio/record_sources.h"
#include "platform/platform.h"

namespace {

// A console: one request, past the unit's buffer; a failed or ended read is
// an empty reply.
std::int32_t read_console_bytes(char (&reply)[reply_capacity + 1]) {
  return read_console_line(platform::StdHandle::Input, reinterpret_cast<std::uint8_t*>(reply), reply_capacity);
}

// A console's line ends in CR LF: a read of n >= 3 bytes is taken as n - 2
// characters and that line end, and a shorter one as an empty line.
std::int32_t without_console_line_end(std::int32_t n) { return n >= 3 ? n - 2 : 0; }

std::int32_t read_terminal_reply(char (&reply)[reply_capacity + 1]) {
  return without_console_line_end(read_console_bytes(reply));
}

// Another character device may end its lines in LF alone: then only the LF
// goes, and the reply keeps its last character.
std::int32_t read_device_reply(char (&reply)[reply_capacity + 1]) {
  std::int32_t n = read_console_bytes(reply);
  const bool ends_in_lf_alone = n >= 1 && reply[n - 1] == '\n' && (n == 1 || reply[n - 2] != '\r');
  return ends_in_lf_alone ? n - 1 : without_console_line_end(n);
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
  switch (stdin_kind) {
    case platform::HandleKind::Terminal: return read_terminal_reply(reply);
    case platform::HandleKind::OtherDevice: return read_device_reply(reply);
    case platform::HandleKind::RegularFile:
    case platform::HandleKind::Stream: break;
  }
  return read_record_reply(reply);
}
