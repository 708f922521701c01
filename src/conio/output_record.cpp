#include "conio/output_record.h"

#include <cstring>

#include "runtime/report_run_error.h"

OutputStatementState output_statement = {};

namespace {

const std::uint8_t line_end[2] = {'\r', '\n'};

void write_line_end() {
  // A lost line end is not an error.
  platform::write_request(platform::StdHandle::Output, line_end, 2);
}

// Reports a text write that stopped short of `count` bytes, except a failure
// that loses the record alone. Each failure has its arm, so that a new one
// is a warning here.
void check_text_write(const ConsoleUnit& unit, platform::WriteResult result, std::int32_t count) {
  if (result.written >= count) return;
  using platform::WriteFailure;
  switch (result.failure) {
    case WriteFailure::DiskFull:
    case WriteFailure::None:  // no byte written, no error reported: the device is full
      report_run_error(RunErrorCode::NoSpaceLeftOnDevice, current_statement_kind, &unit);
      break;
    case WriteFailure::AccessDenied:
    case WriteFailure::LockViolation:
      report_run_error(RunErrorCode::FileReadOnlyOrLocked, current_statement_kind, &unit);
      break;
    case WriteFailure::Other: break;  // the record is lost and the statement goes on
  }
}

}  // namespace

void put_text(ConsoleUnit& unit, const std::uint8_t* text, std::int32_t count) {
  std::int32_t blanks = output_statement.pending_blanks;
  std::memset(unit.record + unit.pos, ' ', static_cast<std::size_t>(blanks));
  if (count > 0) std::memcpy(unit.record + unit.pos + blanks, text, static_cast<std::size_t>(count));
  unit.pos += blanks + count;
  output_statement.chars_in_record += blanks + count;
  output_statement.pending_blanks = 0;
}

void end_output_record(ConsoleUnit& unit) {
  if (output_statement.chars_in_record == 0) {
    output_statement.pending_blanks = 1;
    put_text(unit, nullptr, 0);
  }
  write_record(unit, output_statement.chars_in_record, unit.record);
  unit.line_open = true;
  output_statement.chars_in_record = 0;
}

void write_record(ConsoleUnit& unit, std::int32_t count, const std::uint8_t* record) {
  if (unit.line_open) write_line_end();
  unit.pos = 0;
  std::int32_t text_count = count - 1;
  if (text_count <= 0) return;  // an empty text is written by no request at all
  check_text_write(unit, platform::write_request(unit.handle, record + 1, text_count), text_count);
}

void end_open_line(const ConsoleUnit& unit) {
  if (unit.line_open) write_line_end();
}
