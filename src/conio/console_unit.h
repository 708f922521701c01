// Console units: the connections of the default unit to the standard handles.
#pragma once

#include <cstdint>

#include "platform/platform.h"

inline constexpr std::int32_t record_capacity = 132;

// One connection of the default unit to a standard handle, with its record.
struct ConsoleUnit {
  const char* name;            // "CON", the name error reports give
  platform::StdHandle handle;  // Input or Output, the handle transfers go to
  std::uint8_t record[record_capacity];
  std::int32_t pos;   // next character to put (output) or take (input)
  std::int32_t last;  // last usable index; -1 when no input record is held
  bool line_open;     // a record was written and its line not yet ended
};

enum class Direction { Output, Input };

// The console units: `console_unit` serves input, and output as well when it
// is alone; `console_output_unit` exists when a standard handle is not a
// character device. Both are null before create_console_units and after
// release_console_units.
extern ConsoleUnit* console_unit;
extern ConsoleUnit* console_output_unit;

// What standard input is, as classified once at start-up; nothing changes it
// later.
extern platform::HandleKind stdin_kind;

// Whether a handle of `kind` counts as a character device: a terminal,
// another device, or a handle that cannot be told. Every question of the
// records and the pause about standard input's kind is this one, is_terminal
// or a switch on the kind, so that the compiler names each place a new kind
// must go.
inline bool counts_as_device(platform::HandleKind kind) {
  switch (kind) {
    case platform::HandleKind::Terminal:
    case platform::HandleKind::OtherDevice: return true;
    case platform::HandleKind::RegularFile:
    case platform::HandleKind::Stream: return false;
  }
  return true;  // no other kind
}

// Whether a handle of `kind` is a terminal (on Windows a console): one that
// hands over typed lines, whose reads a console interrupt may cut short and
// whose line longer than a request leaves a rest to drop.
inline bool is_terminal(platform::HandleKind kind) {
  switch (kind) {
    case platform::HandleKind::Terminal: return true;
    case platform::HandleKind::OtherDevice:
    case platform::HandleKind::RegularFile:
    case platform::HandleKind::Stream: return false;
  }
  return false;  // no other kind
}

// Whether standard input counts as a character device.
inline bool stdin_is_device() { return counts_as_device(stdin_kind); }

// Classifies standard input and standard output, sets `stdin_kind`, and
// creates `console_unit` and, unless both handles are character devices,
// `console_output_unit`. Reports 6700 when their memory cannot be obtained.
void create_console_units();

// Releases the units created by create_console_units.
void release_console_units();

// The unit that serves a statement of `direction`, switching the shared
// unit's handle when there is only one.
ConsoleUnit& select_console_unit(Direction direction);

// The unit that serves output, with the shared unit's handle set to output.
ConsoleUnit& output_console_unit();
