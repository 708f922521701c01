#include "runtime/finish_console_io.h"

#include "conio/console_unit.h"
#include "conio/output_record.h"
#include "runtime/process_state.h"

void finish_console_io() {
  if (terminating) return;
  terminating = true;
  end_open_line(output_console_unit());
  release_console_units();
}
