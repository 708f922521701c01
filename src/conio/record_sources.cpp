#include "conio/pipe_records.h"

#include <algorithm>
#include <cstring>

#include "conio/input_reads.h"
#include "conio/parse_int_text.h"

PipeInput pipe_input = {};

namespace {

constexpr std::int32_t tail_size = 3;

// Moves held bytes into `record` behind its first `count`, through the
// first LF or until the record is full; returns the record's new length.
std::int32_t take_held_bytes(std::uint8_t* record, std::int32_t count, bool& line_ended) {
  const std::uint8_t* from = pipe_input.held + pipe_input.start;
  const std::int32_t held = pipe_input.end - pipe_input.start;
  const std::int32_t room = record_capacity - count;
  std::int32_t take = held < room ? held : room;
  if (const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(take)); lf != nullptr) {
    take = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(lf) - from) + 1;
    line_ended = true;
  }
  std::memcpy(record + count, from, static_cast<std::size_t>(take));
  pipe_input.start += take;
  return count + take;
}

// Keeps the last bytes of the line from the record's `count` bytes.
void note_line_bytes(const std::uint8_t* record, std::int32_t count) {
  for (std::int32_t i = count > tail_size ? count - tail_size : 0; i < count; ++i) {
    pipe_input.line_tail[0] = pipe_input.line_tail[1];
    pipe_input.line_tail[1] = pipe_input.line_tail[2];
    pipe_input.line_tail[2] = record[i];
  }
  pipe_input.line_taken = std::min(tail_size, pipe_input.line_taken + count);
}

// At the end of a line: whether its third-last byte is Ctrl+Z. The next line starts.
bool ended_line_is_end_of_file() {
  const bool end_of_file = pipe_input.line_taken == tail_size && pipe_input.line_tail[0] == ctrl_z;
  pipe_input.line_taken = 0;
  return end_of_file;
}

}  // namespace

RecordRead read_pipe_record(platform::StdHandle handle, std::uint8_t* record) {
  std::int32_t count = 0;
  bool line_ended = false;
  for (;;) {
    count = take_held_bytes(record, count, line_ended);
    if (line_ended || count == record_capacity) break;
    std::int32_t n = read_input(handle, pipe_input.held, record_capacity);
    if (n < 0) return {-1, false};
    if (n == 0) {
      line_ended = true;  // the end of the input ends its last line
      break;
    }
    pipe_input.start = 0;
    pipe_input.end = n;
  }
  note_line_bytes(record, count);
  return {count, line_ended && ended_line_is_end_of_file()};
}
