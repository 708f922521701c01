/*
 * Overwrites the process-wide variables with null, false or default values; it does not call
 * release_console_units(), which ProgramTest::TearDown() does for a run stopped midway.
 */
#include "process_reset.h"

#include "conio/console_unit.h"
#include "conio/output_record.h"
#include "conio/record_sources.h"
#include "runtime/io_statement_kind.h"
#include "runtime/process_state.h"

void reset_process_state() {
  console_unit = nullptr;
  console_output_unit = nullptr;
  stdin_kind = platform::HandleKind::RegularFile;
  stream_input = {};
  output_statement = {};
  current_statement_kind = IoStatementKind::NoStatement;
  os_is_nt_family = false;
  exit_steps = {};
  terminating = false;
}
