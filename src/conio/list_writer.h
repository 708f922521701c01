// List-directed output: one output statement laid out into records.
#pragma once

#include <cstdint>

#include "conio/console_unit.h"

inline constexpr std::int32_t list_line_width = 79;
inline constexpr std::int32_t integer_field_width = 11;

// One output statement on the default output unit: begin, then an item at a
// time, then finish. Every record is written by the time finish returns.
class ListWriter {
 public:
  // Starts the statement on the default output unit: reports name a WRITE
  // from now on, and the first item goes into an empty record after its
  // carriage-control blank.
  void begin();
  // Adds an integer in an 11-column field (12 after another number).
  void put_integer(std::int32_t value);
  // Adds a character item of `length` bytes, split at the end of a record.
  void put_characters(const char* text, std::int32_t length);
  // Ends the statement, writing its last record.
  void finish();

 private:
  ConsoleUnit* unit_ = nullptr;
  std::int32_t remaining_width_ = 0;
  bool value_written_ = false;
};

// The decimal text of `value` with a minus sign when negative; returns its
// length (1 to 11).
std::int32_t integer_digits(std::int32_t value, char (&text)[11]);
