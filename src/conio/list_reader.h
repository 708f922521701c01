// List-directed input: one input statement's values scanned and converted.
#pragma once

#include <cstdint>

#include "conio/console_unit.h"
#include "conio/value_text.h"

enum class ValueForm { Plain, Parenthesised, Quoted };

// One input statement on the default input unit: begin_statement, then an
// item at a time, then end_statement.
class ListReader {
 public:
  explicit ListReader(ConsoleUnit& unit) : unit_(unit) {}

  // Starts the statement: the kind becomes Read and the scan state is reset.
  void begin_statement();
  // Takes the next value for a 32-bit integer item; a null value leaves the
  // item unchanged. Reports the conversion and scanning errors.
  void read_int32(std::int32_t& item);
  // Ends the statement, finishing the record that held the last value.
  void end_statement();

 private:
  void scan_value();
  bool scan_record_end();
  bool scan_quoted(std::uint8_t c);
  // No character and no repeat count of the value taken yet.
  bool ahead_of_value() const;
  bool blank_ends_value() const;
  bool scan_comma();
  void take_repeat_count();
  void convert(std::int32_t& item) const;

  ConsoleUnit& unit_;
  std::uint8_t last_separator_ = ',';
  std::int32_t repeat_left_ = 0;
  bool record_finished_ = false;
  ValueText value_text_;
  ValueForm form_ = ValueForm::Plain;
  std::uint8_t quote_ = 0;
  std::int32_t quoted_length_ = 0;
};

// One input statement with a single 32-bit integer item: the value read into
// `item`, which a null value leaves unchanged.
void read_integer_statement(std::int32_t& item);
