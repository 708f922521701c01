#include "conio/record_sources.h"

#include <algorithm>
#include <cstring>

#include "conio/parse_int_text.h"

StreamInput stream_input = {};

namespace {

using platform::HandleKind;

// One read request, made again while a console interrupt aborts it (a read
// aborted on anything but a console is a failed one). Returns the bytes
// delivered, 0 at the end of the input, or -1 when the request failed.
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
        if (!is_terminal(stdin_kind)) return -1;
        break;
    }
  }
}

// The console's and the file's records: the Ctrl+Z test looks at the bytes
// the reads delivered, never at an LF added later.
RecordRead delivered(const std::uint8_t* record, std::int32_t count) {
  return {count, count >= 3 && record[count - 3] == ctrl_z};
}

// ---------------------------------------------------------------------------
// A regular file: one read, and then, while the bytes gathered neither end
// in LF nor fill the record, further reads into the rest of it, until one
// delivers nothing. A file whose reads come short (one still being written,
// a file system that delivers in pieces) so gives what one read of the same
// bytes gives. Any failed read fails the record.

std::int32_t read_file_through_line_end(platform::StdHandle handle, std::uint8_t* record) {
  std::int32_t n = read_input(handle, record, record_capacity);
  while (n > 0 && n < record_capacity && record[n - 1] != '\n') {
    std::int32_t more = read_input(handle, record + n, record_capacity - n);
    if (more < 0) return -1;
    if (more == 0) break;
    n += more;
  }
  return n;
}

// ---------------------------------------------------------------------------
// A stream: the held bytes of its last read, cut at its line ends.

constexpr std::int32_t tail_size = 3;

// Moves held bytes into `record` behind its first `count`, through the
// first LF or until the record is full; returns the record's new length.
std::int32_t take_held_bytes(std::uint8_t* record, std::int32_t count, bool& line_ended) {
  const std::uint8_t* from = stream_input.held + stream_input.start;
  const std::int32_t held = stream_input.end - stream_input.start;
  const std::int32_t room = record_capacity - count;
  std::int32_t take = held < room ? held : room;
  if (const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(take)); lf != nullptr) {
    take = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(lf) - from) + 1;
    line_ended = true;
  }
  std::memcpy(record + count, from, static_cast<std::size_t>(take));
  stream_input.start += take;
  return count + take;
}

// Keeps the last bytes of the line from the record's `count` bytes.
void note_line_bytes(const std::uint8_t* record, std::int32_t count) {
  for (std::int32_t i = count > tail_size ? count - tail_size : 0; i < count; ++i) {
    stream_input.line_tail[0] = stream_input.line_tail[1];
    stream_input.line_tail[1] = stream_input.line_tail[2];
    stream_input.line_tail[2] = record[i];
  }
  stream_input.line_taken = std::min(tail_size, stream_input.line_taken + count);
}

// At the end of a line: tells whether its third-last byte is Ctrl+Z, and
// starts the next line.
bool end_line_telling_end_of_file() {
  const bool end_of_file = stream_input.line_taken == tail_size && stream_input.line_tail[0] == ctrl_z;
  stream_input.line_taken = 0;
  return end_of_file;
}

// The bytes held, and while they neither end the line nor fill the record,
// those of the next read of record_capacity bytes, made only when nothing is
// held any more. A line ends at its LF or at the end of the input.
RecordRead read_stream_record(platform::StdHandle handle, std::uint8_t* record) {
  std::int32_t count = 0;
  bool line_ended = false;
  for (;;) {
    count = take_held_bytes(record, count, line_ended);
    if (line_ended || count == record_capacity) break;
    std::int32_t n = read_input(handle, stream_input.held, record_capacity);
    if (n < 0) return {-1, false};
    if (n == 0) {
      line_ended = true;  // the end of the input ends its last line
      break;
    }
    stream_input.start = 0;
    stream_input.end = n;
  }
  note_line_bytes(record, count);
  return {count, line_ended && end_line_telling_end_of_file()};
}

// ---------------------------------------------------------------------------
// A console.

// After a read of `count` bytes into a request of `capacity` at a terminal,
// when that read filled the request without the line's LF: the terminal
// hands over the rest of the line, and then its CR LF, in requests of their
// own, each returning at the latest at the line end.
void drop_unread_rest_of_line(const std::uint8_t* bytes, std::int32_t count, std::int32_t capacity) {
  if (!is_terminal(stdin_kind)) return;  // a device that is no terminal has no line to finish
  if (count <= 0 || count != capacity || bytes[count - 1] == '\n') return;
  std::uint8_t rest[record_capacity];
  std::int32_t n = 0;
  do {
    n = read_input(platform::StdHandle::Input, rest, record_capacity);
  } while (n > 0 && rest[n - 1] != '\n');
}

// A console: one read request of at most `capacity` bytes on `handle`, made
// again while a console interrupt aborts it. When the read filled the
// request without the line's LF at a terminal, the rest of the typed line is
// read and dropped through its line end, so that it is neither left for
// whoever reads the terminal next nor taken as a later line; lines typed
// after it stay unread. Returns the bytes of the request, 0 at the end of
// the input, or -1 when the request failed.
std::int32_t read_console_line(platform::StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  std::int32_t n = read_input(handle, buffer, capacity);
  drop_unread_rest_of_line(buffer, n, capacity);
  return n;
}

// ---------------------------------------------------------------------------
// The pause's reply from a console.

// A terminal's line ends in CR LF: a read of n >= 3 bytes is taken as n - 2
// characters and that line end, and a shorter one as an empty line.
std::int32_t without_terminal_line_end(std::int32_t n) { return n >= 3 ? n - 2 : 0; }

// Another character device ends its lines as it likes: in CR LF, in LF
// alone or in CR alone; only that line end goes, and the reply keeps its
// last character. A read that ends in none of them is taken as a
// terminal's.
std::int32_t without_device_line_end(const std::uint8_t* bytes, std::int32_t n) {
  if (n >= 2 && bytes[n - 2] == '\r' && bytes[n - 1] == '\n') return n - 2;
  if (n >= 1 && (bytes[n - 1] == '\n' || bytes[n - 1] == '\r')) return n - 1;
  return without_terminal_line_end(n);
}

}  // namespace

RecordRead read_record(ConsoleUnit& unit) {
  switch (stdin_kind) {
    case HandleKind::Terminal:
    case HandleKind::OtherDevice:
      return delivered(unit.record, read_console_line(unit.handle, unit.record, record_capacity));
    case HandleKind::RegularFile: return delivered(unit.record, read_file_through_line_end(unit.handle, unit.record));
    case HandleKind::Stream: return read_stream_record(unit.handle, unit.record);
  }
  return {-1, false};  // no other kind
}

std::int32_t read_console_reply(std::uint8_t* reply, std::int32_t capacity) {
  switch (stdin_kind) {
    case HandleKind::Terminal:
      return without_terminal_line_end(read_console_line(platform::StdHandle::Input, reply, capacity));
    case HandleKind::OtherDevice:
      return without_device_line_end(reply, read_console_line(platform::StdHandle::Input, reply, capacity));
    case HandleKind::RegularFile:
    case HandleKind::Stream: break;
  }
  return 0;  // no console, nothing read: the reply comes from the records
}
