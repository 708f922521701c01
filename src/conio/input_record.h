// The input side of records: reading records from standard input and handing
// out their bytes.
#pragma once

#include <cstdint>

#include "conio/console_unit.h"

inline constexpr std::uint8_t ctrl_z = 0x1A;

// Starts an input statement: ends an open output line on the shared unit.
void begin_console_read(ConsoleUnit& unit);

// The next byte of the current record, reading a new record first when the
// current one is used up. Reports 6407, 6500 and 6501.
std::uint8_t next_input_char(ConsoleUnit& unit);

// Gives the byte just taken back to the record.
void give_back_input_char(ConsoleUnit& unit);

// One physical read into the record, checked; returns its first byte.
std::uint8_t fill_input_record(ConsoleUnit& unit);

// Ends the current record: skips through its LF (redirected input) or drops
// it (console, reading one first when none is held).
void finish_input_record(ConsoleUnit& unit);
