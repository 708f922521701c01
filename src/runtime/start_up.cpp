#include "runtime/start_up.h"

#include "conio/console_unit.h"
#include "platform/platform.h"
#include "runtime/exit_program.h"
#include "runtime/finish_console_io.h"
#include "runtime/process_state.h"

void start_up(std::int32_t (*dialogue)()) {
  platform::prepare_process();
  // Reports go to standard error, also one from create_console_units: its
  // back end learns what it is before anything can be written there.
  platform::classify_handle(platform::StdHandle::Error);
  os_is_nt_family = platform::query_os_is_nt_family();
  create_console_units();
  register_exit_step(finish_console_io);
  exit_program(dialogue());
}
