// Win32 back end: standard input at a console, made into the lines a
// console in line mode delivers, also while its line input is off (see
// console_routine in transfer_routines.h).
#include "platform/win32/os_calls.h"
#include "platform/win32/transfer_routines.h"

#include <cstring>

namespace platform::win32 {
namespace {

// The longest line gathered, its line end included; as long as the POSIX
// back end's terminal lines.
constexpr DWORD longest_line = 4096;

// Whether the console's mode was learnt for the line about to begin: the
// classification's serves the first line only.
enum class ModeAnswer { ForThisLine, FromAnEarlierLine };

// Whether the last line gathered ended in CR, so that an LF right after it
// is part of that line end.
enum class LastLineEnd { Cr, Other };

// The line gathered whose bytes the reads have not all taken yet: its
// characters and then CR LF.
struct GatheredLine {
  std::uint8_t bytes[longest_line + 2] = {};  // the longest line, and the CR LF put after it
  DWORD next = 0;                             // the next byte to deliver
  DWORD end = 0;                              // the bytes held
  LastLineEnd last_end = LastLineEnd::Other;
  ModeAnswer mode = ModeAnswer::ForThisLine;
};
GatheredLine line;

// Where a line begins: the console's mode as it is now, unless the
// classification asked for this line; a console that no longer answers
// keeps the mode it was last known in.
void learn_line_maker(HandleState& state) {
  DWORD mode = 0;
  if (line.mode == ModeAnswer::FromAnEarlierLine && os::get_console_mode(state.handle, &mode) != 0) {
    state.line_maker = line_maker_of(mode);
  }
}

DWORD end_line_after(DWORD chars, std::uint8_t byte) {
  line.last_end = byte == '\r' ? LastLineEnd::Cr : LastLineEnd::Other;
  line.bytes[chars] = '\r';
  line.bytes[chars + 1] = '\n';
  return chars + 2;
}

// The next line, one key per read. A read without a key in the middle of
// the line fails it with ERROR_HANDLE_EOF, which no read delivers.
Transfer gather_line(HandleState& state) {
  DWORD chars = 0;
  for (;;) {
    std::uint8_t byte = 0;
    const Transfer transfer = device_routine.read(state, &byte, 1);
    if (transfer.error == ERROR_OPERATION_ABORTED) continue;  // after device_routine's pause
    if (transfer.count == 0) {
      return {0, chars > 0 && transfer.error == ERROR_SUCCESS ? ERROR_HANDLE_EOF : transfer.error};
    }
    const bool second_half_of_line_end = line.last_end == LastLineEnd::Cr && chars == 0 && byte == '\n';
    line.last_end = LastLineEnd::Other;
    if (second_half_of_line_end) continue;
    if (byte == '\r' || byte == '\n') return {end_line_after(chars, byte), ERROR_SUCCESS};
    if (chars < longest_line - 1) line.bytes[chars++] = byte;
  }
}

// A read cut short or without a byte begins no line: the next read asks
// for the same one.
Transfer console_read(HandleState& state, std::uint8_t* buffer, DWORD capacity) {
  if (line.next == line.end) {
    learn_line_maker(state);
    if (state.line_maker == LineMaker::Console) {
      const Transfer transfer = device_routine.read(state, buffer, capacity);
      if (transfer.count > 0) line.mode = ModeAnswer::FromAnEarlierLine;
      return transfer;
    }
    const Transfer gathered = gather_line(state);
    if (gathered.count == 0) return gathered;
    line.mode = ModeAnswer::FromAnEarlierLine;
    line.next = 0;
    line.end = gathered.count;
  }
  const DWORD count = capacity < line.end - line.next ? capacity : line.end - line.next;
  std::memcpy(buffer, line.bytes + line.next, count);
  line.next += count;
  return {count, ERROR_SUCCESS};
}

Transfer console_write(HandleState& state, const std::uint8_t* bytes, DWORD count) {
  return device_routine.write(state, bytes, count);
}

}  // namespace

LineMaker line_maker_of(DWORD mode) {
  return (mode & ENABLE_LINE_INPUT) != 0 ? LineMaker::Console : LineMaker::BackEnd;
}

const TransferRoutine console_routine = {console_read, console_write};

}  // namespace platform::win32
