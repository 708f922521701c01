// The output side of records: placing text and writing completed records.
#pragma once

#include <cstdint>

#include "conio/console_unit.h"

// The output statement in progress (output statements never overlap).
struct OutputStatementState {
  std::int32_t chars_in_record;  // characters put into the current record, blanks included
  std::int32_t pending_blanks;   // blanks owed to the record before the next text
};

extern OutputStatementState output_statement;

// Puts the pending blanks and then `count` bytes of `text` into the record.
void put_text(ConsoleUnit& unit, const std::uint8_t* text, std::int32_t count);

// Completes the current record (a lone blank when it is empty), writes it
// and leaves its line open. Reports 6421 or 6422 when the write is refused.
void end_output_record(ConsoleUnit& unit);

// Writes `count` bytes of `record`: the first is carriage control, which
// stands for CR LF when the line is open; the rest is the text.
void write_record(ConsoleUnit& unit, std::int32_t count, const std::uint8_t* record);

// Writes CR LF to standard output when the unit's line is open.
void end_open_line(const ConsoleUnit& unit);
