#include "conio/input_record.h"

#include "conio/output_record.h"
#include "conio/record_sources.h"
#include "runtime/report_run_error.h"

void begin_console_read(ConsoleUnit& unit) {
  if (!unit.line_open) return;
  end_open_line(unit);
  unit.last = -1;  // what the shared buffer held for output is no record
}

namespace {

// The unit holds a record of all 132 bytes that is no whole line: the line
// goes on in the next read, unless the input ends there.
bool holds_full_record_without_lf(const ConsoleUnit& unit) {
  return unit.last == record_capacity - 1 && unit.record[unit.last] != '\n';
}

}  // namespace

std::uint8_t fill_input_record(ConsoleUnit& unit) {
  // Redirected, the end of the input ends a full record's line as it ends a shorter one.
  const bool input_end_ends_line = !stdin_is_device() && holds_full_record_without_lf(unit);
  const RecordRead got = read_record(unit);
  const std::int32_t n = got.count;
  unit.pos = 0;
  unit.last = n - 1;
  if (n == 0 && !input_end_ends_line) {
    report_run_error(RunErrorCode::EndOfFileEncountered, current_statement_kind, &unit);
  }
  if (n < 0) report_run_error(RunErrorCode::FileNotOpenForReading, current_statement_kind, &unit);
  if (n < record_capacity && (n == 0 || unit.record[n - 1] != '\n')) {
    unit.record[n] = '\n';  // a last line without its line end still ends
    unit.last = n;
  }
  if (n == record_capacity && unit.record[n - 1] != '\n' && stdin_is_device()) {
    // The unread rest of the typed line was dropped with the read.
    report_run_error(RunErrorCode::TerminalBufferOverflow, current_statement_kind, &unit);
  }
  if (got.ends_in_ctrl_z) report_run_error(RunErrorCode::EndOfFileEncountered, current_statement_kind, &unit);
  unit.pos = 1;
  return unit.record[0];
}

void finish_input_record(ConsoleUnit& unit) {
  if (!stdin_is_device()) {
    while (next_input_char(unit) != '\n') {
    }
  } else {
    if (unit.pos == 0 && unit.last < 0) fill_input_record(unit);
    unit.last = -1;
    unit.pos = 0;
  }
  unit.line_open = false;
}

void skip_blanks_ahead_of_value(ConsoleUnit& unit) {
  if (stdin_is_device()) return;
  std::int32_t pos = unit.pos;
  bool record_ended = false;
  while (pos <= unit.last) {
    std::uint8_t c = unit.record[pos];
    if (c == '\n') {
      record_ended = true;  // an LF ends its record as finish_input_record would
    } else if (c != ' ' && c != '\t') {
      break;
    }
    ++pos;
  }
  unit.pos = pos;
  if (record_ended) unit.line_open = false;
}
