// The input side of records: reading records from standard input and handing
// out their bytes.
#pragma once

#include <cstdint>

#include "conio/console_unit.h"

// Starts an input statement: ends an open output line on the shared unit.
void begin_console_read(ConsoleUnit& unit);

// Reads the next record from the source of standard input's kind (one read
// at a console and per 132 bytes of a file; from a stream, the next line:
// record_sources.h), checks it, and returns its first byte. Reports 6407,
// 6500 and 6501.
std::uint8_t fill_input_record(ConsoleUnit& unit);

// The next byte of the current record, reading a new record first when the
// current one is used up. Reports 6407, 6500 and 6501. Inline: the scanner
// takes every byte of the input through it.
inline std::uint8_t next_input_char(ConsoleUnit& unit) {
  if (unit.pos > unit.last) return fill_input_record(unit);
  return unit.record[unit.pos++];
}

// Undoes the last next_input_char, whose byte the record still holds; only
// right after one.
inline void give_back_input_char(ConsoleUnit& unit) { unit.pos -= 1; }

// Ends the current record: skips through its LF (redirected input) or drops
// it (console, reading one first when none is held).
void finish_input_record(ConsoleUnit& unit);

// Redirected input only: passes over the blanks, tabs and LF-ended empty
// records that the current buffer holds, exactly as taking them one at a
// time ahead of a value would, and stops before any other byte or where the
// buffer ends. Does nothing on a console, where a record is one read.
void skip_blanks_ahead_of_value(ConsoleUnit& unit);
