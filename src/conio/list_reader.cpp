#include "conio/list_reader.h"

#include "conio/input_record.h"
#include "conio/parse_int_text.h"
#include "runtime/report_run_error.h"

namespace {

// A quoted value keeps no more characters than its item has bytes.
constexpr std::int32_t quoted_capacity = sizeof(std::int32_t);

RunErrorCode error_of(IntTextStatus status) {
  switch (status) {
    case IntTextStatus::Overflow: return RunErrorCode::IntegerOverflowOnInput;
    case IntTextStatus::MultipleRadix: return RunErrorCode::MultipleRadixSpecifiers;
    case IntTextStatus::BadRadix: return RunErrorCode::IllegalRadixSpecifier;
    case IntTextStatus::BadDigit:
    case IntTextStatus::Ok: break;
  }
  return RunErrorCode::InvalidInteger;
}

[[noreturn]] void report_read_error(RunErrorCode code, const ConsoleUnit& unit) {
  report_run_error(code, current_statement_kind, &unit);
}

}  // namespace

void ListReader::begin_statement() {
  current_statement_kind = IoStatementKind::Read;
  last_separator_ = ',';
  repeat_left_ = 0;
  record_finished_ = false;
}

void ListReader::read_int32(std::int32_t& item) {
  if (last_separator_ == '/' && repeat_left_ == 0) return;
  if (repeat_left_ > 0) {
    repeat_left_ -= 1;
  } else {
    scan_value();
  }
  convert(item);
}

void ListReader::end_statement() {
  if (!record_finished_) finish_input_record(unit_);
}

void ListReader::convert(std::int32_t& item) const {
  if (value_text_.empty()) return;  // a null value
  if (form_ != ValueForm::Plain) report_read_error(RunErrorCode::InvalidNumberInInput, unit_);
  IntTextResult result = parse_int_text(value_text_.bytes(), value_text_.length());
  if (result.status != IntTextStatus::Ok) report_read_error(error_of(result.status), unit_);
  item = result.value;
}

bool ListReader::ahead_of_value() const { return value_text_.empty() && repeat_left_ == 0; }

bool ListReader::blank_ends_value() const { return !ahead_of_value() && form_ != ValueForm::Parenthesised; }

// The end of the record: finished here, then read as a blank, except inside
// quotes, where the next record's first byte is lost. True when it ends the value.
bool ListReader::scan_record_end() {
  give_back_input_char(unit_);
  finish_input_record(unit_);
  if (form_ == ValueForm::Quoted) {
    next_input_char(unit_);
    return false;
  }
  if (!blank_ends_value()) return false;
  last_separator_ = ' ';
  record_finished_ = true;
  return true;
}

// One byte of a quoted value; true when the closing quote ended the value.
bool ListReader::scan_quoted(std::uint8_t c) {
  if (c == quote_) {
    std::uint8_t after = next_input_char(unit_);
    if (after != quote_) {
      last_separator_ = after;
      if (after == '\n') give_back_input_char(unit_);
      return true;
    }
  }
  if (quoted_length_ < quoted_capacity) {
    value_text_.append(c);
    quoted_length_ += 1;
  }
  return false;
}

// A comma: passed over after the blank that ended the value before, part of
// a parenthesised value, else the end of the value. True when it ends the value.
bool ListReader::scan_comma() {
  if (ahead_of_value() && last_separator_ == ' ') {
    last_separator_ = ',';
    return false;
  }
  if (form_ == ValueForm::Parenthesised) {
    value_text_.append(',');
    return false;
  }
  last_separator_ = ',';
  return true;
}

void ListReader::take_repeat_count() {
  if (repeat_left_ > 0) report_read_error(RunErrorCode::MultipleRepeatField, unit_);
  IntTextResult count = parse_int_text(value_text_.bytes(), value_text_.length());
  if (count.status != IntTextStatus::Ok) report_read_error(error_of(count.status), unit_);
  if (count.value < 1) report_read_error(RunErrorCode::PositiveRepeatExpected, unit_);
  repeat_left_ = count.value - 1;
  value_text_.clear();
}

void ListReader::scan_value() {
  value_text_.clear();
  form_ = ValueForm::Plain;
  quoted_length_ = 0;
  record_finished_ = false;
  for (;;) {
    // Ahead of a value, blanks and empty records are passed over wholesale.
    if (ahead_of_value() && form_ != ValueForm::Quoted) skip_blanks_ahead_of_value(unit_);
    std::uint8_t c = next_input_char(unit_);
    if (c == '\r' || c == '\n') {
      if (scan_record_end()) return;
    } else if (form_ == ValueForm::Quoted) {
      if (scan_quoted(c)) return;
    } else if (c == ' ' || c == '\t') {
      if (blank_ends_value()) {
        last_separator_ = ' ';
        return;
      }
    } else if (c == '(' && value_text_.empty()) {
      form_ = ValueForm::Parenthesised;
    } else if (c == ')' && form_ == ValueForm::Parenthesised) {
      last_separator_ = ' ';
      return;
    } else if ((c == '\'' || c == '"') && value_text_.empty()) {
      form_ = ValueForm::Quoted;
      quote_ = c;
      last_separator_ = c;
    } else if (c == '*') {
      take_repeat_count();
    } else if (c == ',') {
      if (scan_comma()) return;
    } else if (c == '/') {
      last_separator_ = '/';
      return;
    } else {
      value_text_.append(c);
    }
  }
}

void read_integer_statement(std::int32_t& item) {
  ConsoleUnit& unit = select_console_unit(Direction::Input);
  begin_console_read(unit);
  ListReader reader(unit);
  reader.begin_statement();
  reader.read_int32(item);
  reader.end_statement();
}
