#include "conio/list_writer.h"

#include "conio/output_record.h"
#include "runtime/io_statement_kind.h"

namespace {

const std::uint8_t* bytes_of(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

}  // namespace

std::int32_t integer_digits(std::int32_t value, char (&text)[11]) {
  // Work on the magnitude in unsigned arithmetic: -2147483648 has no positive twin.
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char reversed[10];
  std::int32_t digits = 0;
  do {
    reversed[digits++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::int32_t length = 0;
  if (value < 0) text[length++] = '-';
  while (digits > 0) text[length++] = reversed[--digits];
  return length;
}

void ListWriter::begin() {
  current_statement_kind = IoStatementKind::Write;
  unit_ = &select_console_unit(Direction::Output);
  unit_->last = record_capacity - 1;
  output_statement.chars_in_record = 0;
  output_statement.pending_blanks = 1;
  remaining_width_ = list_line_width;
  value_written_ = false;
}

void ListWriter::put_integer(std::int32_t value) {
  char text[11];
  std::int32_t length = integer_digits(value, text);
  std::int32_t width = integer_field_width;
  if (value_written_) {
    width += 1;
  } else {
    value_written_ = true;
  }
  output_statement.pending_blanks += width - length;
  if (width >= remaining_width_) {
    // The field begins a fresh record; its first character is that record's
    // carriage control.
    std::int32_t blanks = output_statement.pending_blanks;
    output_statement.pending_blanks = 0;
    end_output_record(*unit_);
    remaining_width_ = list_line_width;
    output_statement.pending_blanks = blanks;
  }
  put_text(*unit_, bytes_of(text), length);
  remaining_width_ -= width;
}

void ListWriter::put_characters(const char* text, std::int32_t length) {
  if (output_statement.pending_blanks != 1) output_statement.pending_blanks = 0;
  std::int32_t put_last = 0;
  while (length > 0) {
    if (length < remaining_width_) {
      put_text(*unit_, bytes_of(text), length);
      put_last = length;
      break;
    }
    std::int32_t part = remaining_width_;
    put_text(*unit_, bytes_of(text), part);
    text += part;
    length -= part;
    end_output_record(*unit_);
    remaining_width_ = list_line_width;
    output_statement.pending_blanks = 1;
    put_last = 0;
  }
  remaining_width_ -= put_last;
  value_written_ = false;
}

void ListWriter::finish() { end_output_record(*unit_); }
