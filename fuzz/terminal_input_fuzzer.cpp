// Fuzz target: the POSIX back end's terminal input (read_terminal, in
// src/platform/posix/terminal_input.cpp), linked with a scripted terminal in
// place of the descriptor calls of descriptor_io.h. The scripted terminal
// keeps a line discipline's buffer: in canonical mode it makes lines of what
// arrives (Enter, the end-of-line character '#' where set, Ctrl+D, Ctrl+V
// quoting the next key) and a read takes one line; in any other mode a read
// takes the bytes that have arrived (CR turned into LF but in raw mode), and
// with MIN 0 a read returns nothing when none have.
//
// The user acts only while the program waits (a read that finds nothing): the
// next piece of typing arrives, or the terminal hangs up (which drops what
// has not been read). Another program switches the mode only where a line
// begins at the terminal and nothing is typed ahead: before a request, when
// every line the terminal ended so far is delivered whole. A switch met
// while the program waits is left out.
//
// Input layout:
//   byte 0           the mode at start-up (canonical, canonical with eol '#',
//                    key by key, polling, raw)
//   byte 1           the number of read requests, 1 to 48
//   then             one byte per request: its capacity, 1 to 140
//   then, per event  a byte: low 3 bits 5 = a switch to the mode the next
//                    byte names, 6 = a hang-up, else typing of (byte >> 3) + 1
//                    keys, each the next byte's key of a small alphabet
//                    (letters, digits, blank, CR, LF, Ctrl+D, Ctrl+V, '#',
//                    Ctrl+Z, NUL)
//   the end of the script hangs the terminal up.
//
// Checks, against the canonical result (each line the terminal ended, as its
// characters and CR LF): every request delivers the next bytes of that
// result, at most its capacity, never past the end of a line; the end of the
// input (Ctrl+D on an empty canonical line) gives 0 and a hang-up 0 or -1,
// each only where the lines ended before it are all delivered; a line the
// terminal never ended is never delivered; and no read takes from the
// terminal anything behind the line being delivered.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/terminal_input.h"
#include "program_harness.h"

namespace {

enum class Mode : std::uint8_t { Canonical, CanonicalEol, KeyByKey, Polling, Raw };
constexpr int mode_count = 5;
const char* const mode_names[] = {"canonical", "canonical-eol", "key-by-key", "polling", "raw"};

bool is_canonical(Mode mode) { return mode == Mode::Canonical || mode == Mode::CanonicalEol; }

constexpr std::uint8_t eof_key = 0x04;
constexpr std::uint8_t quote_key = 0x16;
constexpr std::uint8_t eol_char = '#';
constexpr std::uint8_t alphabet[] = {'a', '1',  '2',  '3',     '4',       '5',      '6',  '7',  '8',
                                     ' ', '\r', '\n', eof_key, quote_key, eol_char, 0x1A, 0x00, 'z'};

// One unit of the line discipline's buffer, as the mode it arrived in made it.
struct Unit {
  std::uint8_t byte;  // what a read delivers; nothing for an end-of-file mark
  bool ends_line;     // canonical: the LF, the end-of-line character or the end-of-file mark
  bool eof_mark;
  bool canonical;  // arrived in canonical mode
};

enum class EventKind : std::uint8_t { Typing, Switch, HangUp };
struct Event {
  EventKind kind;
  std::string keys;
  Mode mode;
};

struct ScriptedTerminal {
  Mode mode = Mode::Canonical;
  std::deque<Event> script;
  std::vector<Unit> units;   // every unit that arrived and was not dropped, in order
  std::size_t consumed = 0;  // units taken by reads
  bool hung_up = false;
  bool quoting = false;  // canonical: the last key was Ctrl+V
  std::string log;       // what happened, for the failure message
};
ScriptedTerminal terminal;

void arrive_key(std::uint8_t key) {
  ScriptedTerminal& t = terminal;
  if (!is_canonical(t.mode)) {
    if (key == '\r' && t.mode != Mode::Raw) key = '\n';
    t.units.push_back({key, false, false, false});
  } else if (t.quoting) {
    t.quoting = false;
    t.units.push_back({key, false, false, true});
  } else if (key == quote_key) {
    t.quoting = true;
  } else if (key == eof_key) {
    t.units.push_back({0, true, true, true});
  } else {
    if (key == '\r') key = '\n';
    const bool ends = key == '\n' || (t.mode == Mode::CanonicalEol && key == eol_char);
    t.units.push_back({key, ends, false, true});
  }
}

void hang_up() {
  terminal.hung_up = true;
  terminal.units.resize(terminal.consumed);  // what was not read is dropped
  terminal.log += " [hang-up]";
}

// The program waits: the user's next act, a switch being left out.
void user_acts() {
  ScriptedTerminal& t = terminal;
  while (!t.script.empty() && t.script.front().kind == EventKind::Switch) t.script.pop_front();
  if (t.script.empty() || t.script.front().kind == EventKind::HangUp) return hang_up();
  for (char key : t.script.front().keys) arrive_key(static_cast<std::uint8_t>(key));
  t.log += " [typed " + harness::printable(t.script.front().keys) + "]";
  t.script.pop_front();
}

// Where the first unit that ends a line lies behind the consumed ones, or 0.
std::size_t canonical_line_end() {
  for (std::size_t i = terminal.consumed; i < terminal.units.size(); ++i) {
    if (terminal.units[i].ends_line) return i + 1;
  }
  return 0;
}

// Takes units into `buffer` up to `end` or `capacity` bytes.
std::int32_t take_units(std::uint8_t* buffer, std::int32_t capacity, std::size_t end) {
  std::int32_t n = 0;
  while (terminal.consumed < end && n < capacity) {
    const Unit& unit = terminal.units[terminal.consumed++];
    if (!unit.eof_mark) buffer[n++] = unit.byte;
  }
  // A read that fills its buffer right before an end-of-file mark takes the mark too.
  if (terminal.consumed < end && terminal.units[terminal.consumed].eof_mark) ++terminal.consumed;
  return n;
}

}  // namespace

// The scripted terminal, standing in for the system's calls of descriptor_io.h.
namespace platform::posix {

bool would_block(int) { return false; }

bool wait_until_ready(int, Readiness) {
  while (!terminal.hung_up && terminal.consumed == terminal.units.size()) user_acts();
  return true;
}

std::int32_t read_descriptor(int, std::uint8_t* buffer, std::int32_t capacity) {
  for (;;) {
    if (terminal.hung_up) return 0;
    if (is_canonical(terminal.mode)) {
      if (std::size_t end = canonical_line_end(); end != 0) return take_units(buffer, capacity, end);
    } else if (terminal.consumed < terminal.units.size()) {
      return take_units(buffer, capacity, terminal.units.size());
    } else if (terminal.mode == Mode::Polling) {
      return 0;
    }
    user_acts();
  }
}

bool read_terminal_mode(int, termios& mode) {
  const ScriptedTerminal& t = terminal;
  if (t.hung_up) return false;
  mode = termios{};
  if (is_canonical(t.mode)) mode.c_lflag = ICANON;
  mode.c_cc[VMIN] = t.mode == Mode::Polling ? 0 : 1;
  mode.c_cc[VEOL] = t.mode == Mode::CanonicalEol ? eol_char : 0;
  return true;
}

}  // namespace platform::posix

namespace {

// One line of the canonical result: its bytes with CR LF, and the units
// through its end.
struct ResultLine {
  std::string bytes;
  std::size_t end_unit;
};

struct CanonicalResult {
  std::vector<ResultLine> lines;
  bool ends_input = false;   // Ctrl+D on an empty canonical line follows the lines
  std::size_t end_unit = 0;  // the units through that end-of-file mark
};

// A canonical line ended at `unit`: an LF that ends it or a last LF before
// the end-of-file key goes, an end-of-line character stays.
void end_canonical_line(CanonicalResult& result, std::string& chars, const Unit& unit, std::size_t end) {
  if (unit.eof_mark && chars.empty()) {
    result.ends_input = true;
    result.end_unit = end;
    return;
  }
  if (!unit.eof_mark) chars += static_cast<char>(unit.byte);
  if (chars.back() == '\n') chars.pop_back();
  result.lines.push_back({chars + "\r\n", end});
  chars.clear();
}

// The lines the units make: canonical units as the terminal ended them; the
// others at a CR or an LF, the LF right after a CR that ended a line being
// part of that line end.
CanonicalResult canonical_result(const std::vector<Unit>& units) {
  CanonicalResult result;
  std::string chars;
  bool lf_ends_last_line = false;
  for (std::size_t i = 0; i < units.size() && !result.ends_input; ++i) {
    const Unit& unit = units[i];
    if (unit.canonical) {
      lf_ends_last_line = false;
      if (unit.ends_line) {
        end_canonical_line(result, chars, unit, i + 1);
      } else {
        chars += static_cast<char>(unit.byte);
      }
      continue;
    }
    const bool second_half = lf_ends_last_line && chars.empty() && unit.byte == '\n';
    lf_ends_last_line = false;
    if (second_half) continue;
    if (unit.byte == '\r' || unit.byte == '\n') {
      lf_ends_last_line = unit.byte == '\r';
      result.lines.push_back({chars + "\r\n", i + 1});
      chars.clear();
    } else {
      chars += static_cast<char>(unit.byte);
    }
  }
  return result;
}

// The switches at the front of the script, made where a line begins with
// nothing typed ahead: `delivered` bytes so far are every line the units
// made, and nothing more has arrived.
void switch_at_line_start(std::size_t delivered) {
  ScriptedTerminal& t = terminal;
  if (t.hung_up || t.quoting || t.consumed != t.units.size()) return;
  const CanonicalResult made = canonical_result(t.units);
  std::size_t bytes = 0;
  for (const ResultLine& line : made.lines) bytes += line.bytes.size();
  if (made.ends_input || bytes != delivered) return;
  while (!t.script.empty() && t.script.front().kind == EventKind::Switch) {
    t.mode = t.script.front().mode;
    t.log += std::string(" [switched to ") + mode_names[static_cast<int>(t.mode)] + "]";
    t.script.pop_front();
  }
}

struct Arrangement {
  Mode start_mode = Mode::Canonical;
  std::vector<std::int32_t> capacities;
  std::deque<Event> script;
};

Arrangement arrange(const std::uint8_t* data, std::size_t size) {
  Arrangement a;
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  a.start_mode = static_cast<Mode>(next() % mode_count);
  const int requests = next() % 48 + 1;
  for (int i = 0; i < requests; ++i) a.capacities.push_back(next() % 140 + 1);
  while (at < size) {
    const std::uint8_t op = next();
    if ((op & 7) == 5) {
      a.script.push_back({EventKind::Switch, {}, static_cast<Mode>(next() % mode_count)});
    } else if ((op & 7) == 6) {
      a.script.push_back({EventKind::HangUp, {}, Mode::Canonical});
    } else {
      std::string keys;
      for (int k = (op >> 3) + 1; k > 0 && at < size; --k)
        keys += static_cast<char>(alphabet[next() % sizeof alphabet]);
      a.script.push_back({EventKind::Typing, keys, Mode::Canonical});
    }
  }
  return a;
}

// What read_terminal delivered, request by request.
struct Delivery {
  std::int32_t capacity;
  std::int32_t result;
  std::string bytes;
};

std::string describe(const Arrangement& a, const std::vector<Delivery>& deliveries) {
  std::string d = std::string("start ") + mode_names[static_cast<int>(a.start_mode)] + ";" + terminal.log + "; reads:";
  for (const Delivery& r : deliveries) {
    d += " " + std::to_string(r.capacity) + "->" + std::to_string(r.result) + " " + harness::printable(r.bytes);
  }
  return d;
}

void check(const Arrangement& a, const std::vector<Delivery>& deliveries) {
  const CanonicalResult want = canonical_result(terminal.units);
  const std::string input = describe(a, deliveries);
  std::size_t line = 0;
  std::size_t offset = 0;  // in that line's bytes
  for (const Delivery& r : deliveries) {
    if (r.result <= 0) {
      FUZZ_CHECK(offset == 0 && line == want.lines.size(), "an end before the lines the terminal ended", input);
      FUZZ_CHECK(r.result == 0 ? want.ends_input || terminal.hung_up : terminal.hung_up && !want.ends_input,
                 "result " + std::to_string(r.result) + " without its cause", input);
      break;
    }
    FUZZ_CHECK(r.result <= r.capacity && line < want.lines.size(), "bytes beyond the request or the lines", input);
    const std::string& bytes = want.lines[line].bytes;
    FUZZ_CHECK(offset + r.bytes.size() <= bytes.size() && bytes.compare(offset, r.bytes.size(), r.bytes) == 0,
               "not the next bytes of line " + harness::printable(bytes), input);
    offset += r.bytes.size();
    if (offset == bytes.size()) {
      ++line;
      offset = 0;
    }
  }
  // The units the reads may have taken: through the line being delivered,
  // or the last one delivered, or through the end-of-file mark.
  if (terminal.hung_up) return;
  std::size_t limit = want.end_unit;
  if (deliveries.back().result > 0) limit = want.lines[offset > 0 ? line : line - 1].end_unit;
  FUZZ_CHECK(terminal.consumed <= limit,
             "took " + std::to_string(terminal.consumed) + " units from the terminal, at most " +
                 std::to_string(limit) + " belong to the lines delivered",
             input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1200) return -1;
  const Arrangement a = arrange(data, size);
  terminal = ScriptedTerminal{};
  terminal.mode = a.start_mode;
  terminal.script = a.script;
  switch_at_line_start(0);
  if (!platform::posix::learn_terminal_input()) return 0;
  std::vector<Delivery> deliveries;
  std::size_t delivered = 0;
  for (std::int32_t capacity : a.capacities) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(capacity));
    switch_at_line_start(delivered);
    const std::int32_t n = platform::posix::read_terminal(buffer.data(), capacity);
    if (n > 0) delivered += static_cast<std::size_t>(n);
    deliveries.push_back({capacity, n, n > 0 ? std::string(buffer.begin(), buffer.begin() + n) : std::string()});
    if (n <= 0) break;
  }
  check(a, deliveries);
  return 0;
}
