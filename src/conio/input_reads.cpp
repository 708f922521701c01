#include "conio/input_reads.h"

#include "conio/console_unit.h"

std::int32_t read_input(platform::StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  for (;;) {
    platform::ReadResult result = platform::read_request(handle, buffer, capacity);
    switch (result.outcome) {
      case platform::ReadOutcome::Delivered: return result.count;
      case platform::ReadOutcome::EndOfFile: return 0;
      case platform::ReadOutcome::Failed: return -1;
      case platform::ReadOutcome::Aborted:
        // Only a console read is cut short by an interrupt, which ends the
        // process or lets the user type on; anywhere else it is a failure.
        if (stdin_kind != platform::HandleKind::Terminal) return -1;
        break;
    }
  }
}

std::int32_t read_input_through_line_end(platform::StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  std::int32_t n = read_input(handle, buffer, capacity);
  while (n > 0 && n < capacity && buffer[n - 1] != '\n') {
    std::int32_t more = read_input(handle, buffer + n, capacity - n);
    if (more < 0) return -1;
    if (more == 0) break;
    n += more;
  }
  return n;
}

void drop_unread_rest_of_line(const std::uint8_t* bytes, std::int32_t count, std::int32_t capacity) {
  if (stdin_kind != platform::HandleKind::Terminal) return;
  if (count <= 0 || count != capacity || bytes[count - 1] == '\n') return;
  // A terminal hands over the rest of the line, and then its CR LF, in
  // requests of their own; each request returns at the latest at the line end.
  std::uint8_t rest[record_capacity];
  std::int32_t n = 0;
  do {
    n = read_input(platform::StdHandle::Input, rest, record_capacity);
  } while (n > 0 && rest[n - 1] != '\n');
}
