#include "process_reset.h"

#include "runtime/process_state.h"

void reset_process_state() {
  console_unit = nullptr;
  console_output_unit = nullptr;
  stdin_is_device = false;
  current_statement_kind = IoStatementKind::NoStatement;
  os_is_nt_family = false;
  exit_steps = {};
  terminating = false;
  output_statement = {};
}
