// POSIX back end: standard input at a terminal, made into the lines a
// console in line mode delivers.
#include "platform/posix/terminal_input.h"

#include <cstring>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/held_bytes.h"

namespace platform::posix {
namespace {

// The longest line a terminal's line discipline edits, its line end included
// (Linux keeps 4095 characters and the LF or end-of-line character). One
// read of this size in canonical mode therefore takes a whole line, and the
// system hands over no more than one line per read: every read is a whole
// line, also one that the end-of-file key ended right after the characters
// that filled a request, and a line typed ahead is never touched.
constexpr std::int32_t longest_line = 4096;

// Who makes the lines: the system (canonical mode), or this back end, out of
// the bytes a terminal in any other mode hands over as they come.
enum class LineMaker { System, Program };

// Whether a read waits for a byte (MIN above 0) or may return without one.
enum class ByteWait { UntilOne, MayReturnNone };

// The terminal's line discipline as it was when the current line began at
// the terminal, or as a read since showed it to be.
struct LineDiscipline {
  LineMaker line_maker = LineMaker::System;
  ByteWait byte_wait = ByteWait::UntilOne;
  std::uint8_t end_of_line_chars[2] = {};  // the characters besides LF that end a canonical line; 0 for none
};
LineDiscipline discipline;

// The line taken from the terminal whose bytes the requests have not all
// taken yet: its characters and then CR LF.
struct HeldLine {
  std::uint8_t bytes[longest_line + 2] = {};  // the longest line, and the CR LF put after it
  std::int32_t next = 0;                      // the next byte to deliver
  std::int32_t end = 0;                       // the bytes held
  // The last line ended in CR: an LF right after it is part of that line end.
  bool lf_ends_last_line = false;
};
HeldLine held_line;

// What a read for one line brought behind that line's end, when the
// terminal no longer edited lines: gathered into lines before the terminal
// is read again.
struct BroughtAhead {
  std::uint8_t bytes[longest_line] = {};
  std::int32_t next = 0;
  std::int32_t end = 0;
};
BroughtAhead brought_ahead;

std::int32_t end_line_after(std::int32_t chars) {
  held_line.bytes[chars] = '\r';
  held_line.bytes[chars + 1] = '\n';
  return chars + 2;
}

// A line the system made, of `count` bytes: CR LF in place of its LF, or
// after an end-of-line character or the last character before the
// end-of-file key.
std::int32_t end_system_line(std::int32_t count) {
  return end_line_after(held_line.bytes[count - 1] == '\n' ? count - 1 : count);
}

// One byte of the input, 0 at its end: what a read brought ahead first,
// then the terminal's. A terminal set to return without a byte (MIN 0) is
// waited for instead; a read that gives nothing once the terminal reports
// itself ready is the end (a hang-up).
std::int32_t read_terminal_byte(std::uint8_t& byte) {
  if (brought_ahead.next < brought_ahead.end) {
    byte = brought_ahead.bytes[brought_ahead.next++];
    return 1;
  }
  std::int32_t n = read_descriptor(0, &byte, 1);
  if (n != 0 || discipline.byte_wait == ByteWait::UntilOne) return n;
  if (!wait_until_ready(0, Readiness::ForReading)) return -1;
  return read_descriptor(0, &byte, 1);
}

// Any other mode: the line is gathered here, up to a CR or an LF, which ends
// it as Enter does; the LF of a CR LF pair is part of the line end before it.
// One byte per read, so that nothing behind the line end leaves the terminal:
// a line typed ahead stays for whoever reads next. No byte has any other
// meaning (0x04 is a byte of the line). The end of the input or a failure
// before the line's end fails the request: a line never ended is lost, as
// a terminal that edits lines loses it at a hang-up, and never becomes a
// record or a reply. Characters past the longest line are dropped, as the
// system drops them.
std::int32_t take_gathered_line() {
  std::int32_t chars = 0;
  for (;;) {
    std::uint8_t byte = 0;
    std::int32_t n = read_terminal_byte(byte);
    if (n <= 0) return chars > 0 ? -1 : n;
    bool second_half_of_line_end = held_line.lf_ends_last_line && chars == 0 && byte == '\n';
    held_line.lf_ends_last_line = false;
    if (second_half_of_line_end) continue;
    if (byte == '\r' || byte == '\n') {
      held_line.lf_ends_last_line = byte == '\r';
      return end_line_after(chars);
    }
    if (chars < longest_line - 1) held_line.bytes[chars++] = byte;
  }
}

// How the terminal in `mode` makes its lines.
LineDiscipline discipline_of(const termios& mode) {
  if ((mode.c_lflag & ICANON) != 0) return {LineMaker::System, ByteWait::UntilOne, {mode.c_cc[VEOL], mode.c_cc[VEOL2]}};
  return {LineMaker::Program, mode.c_cc[VMIN] == 0 ? ByteWait::MayReturnNone : ByteWait::UntilOne, {}};
}

// Whether the `count` bytes of a canonical read are one line that its LF or
// an end-of-line character ends.
bool is_one_ended_line(std::int32_t count) {
  const std::uint8_t last = held_line.bytes[count - 1];
  const void* lf = std::memchr(held_line.bytes, '\n', static_cast<std::size_t>(count));
  if (lf != nullptr) return lf == held_line.bytes + count - 1;
  const std::uint8_t* ends = discipline.end_of_line_chars;
  return last != 0 && (last == ends[0] || last == ends[1]);
}

// A read in canonical mode brought `count` bytes that are no one ended
// line: more behind an LF, or no line end at all. In canonical mode that is
// an LF quoted into the line (Ctrl+V) or a line that the end-of-file key
// ended; or else another program took the terminal out of canonical mode
// while the read waited, and the read brought lines pasted at once or keys
// as they came. The terminal is asked which: out of it, the bytes the read
// brought are gathered into lines first, before the terminal is read again.
// A terminal that no longer answers is taken as out of it, and a read that
// returns without a byte is then waited for.
std::int32_t take_lines_brought(std::int32_t count) {
  termios mode{};
  discipline =
      read_terminal_mode(0, mode) ? discipline_of(mode) : LineDiscipline{LineMaker::Program, ByteWait::MayReturnNone};
  if (discipline.line_maker == LineMaker::System) return end_system_line(count);
  std::memcpy(brought_ahead.bytes, held_line.bytes, static_cast<std::size_t>(count));
  brought_ahead.next = 0;
  brought_ahead.end = count;
  return take_gathered_line();
}

// Canonical mode: one read takes a line, ended by LF, by an end-of-line
// character, or by the end-of-file key (no byte); CR LF ends it.
std::int32_t take_system_line() {
  held_line.lf_ends_last_line = false;  // the system made the last line end
  std::int32_t n = read_descriptor(0, held_line.bytes, longest_line);
  if (n <= 0) return n;
  return is_one_ended_line(n) ? end_system_line(n) : take_lines_brought(n);
}

// The next line: gathered from what a read brought ahead while that lasts;
// a line that begins at the terminal is read by the rules of the mode the
// terminal is in then, asked once here, so that a switch that another
// program made since the last line is seen either way. A terminal that no
// longer answers keeps the rules of the last line; its read tells the end.
std::int32_t take_next_line() {
  if (brought_ahead.next < brought_ahead.end) return take_gathered_line();
  termios mode{};
  if (read_terminal_mode(0, mode)) discipline = discipline_of(mode);
  return discipline.line_maker == LineMaker::System ? take_system_line() : take_gathered_line();
}

}  // namespace

bool learn_terminal_input() {
  termios mode{};
  if (!read_terminal_mode(0, mode)) return false;
  discipline = discipline_of(mode);
  held_line = HeldLine{};
  brought_ahead = BroughtAhead{};
  return true;
}

std::int32_t read_terminal(std::uint8_t* buffer, std::int32_t capacity) {
  return hand_out_held(held_line.bytes, held_line.next, held_line.end, buffer, capacity, take_next_line);
}

}  // namespace platform::posix
