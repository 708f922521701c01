#include "runtime/exit_program.h"

#include <cstdlib>

#include "platform/platform.h"
#include "runtime/process_state.h"

void register_exit_step(void (*step)()) {
  if (exit_steps.count == ExitSteps::capacity) std::abort();
  exit_steps.steps[exit_steps.count++] = step;
}

void exit_program(std::int32_t status) {
  exit_steps.status = status;
  for (std::size_t i = exit_steps.count; i > 0; --i) exit_steps.steps[i - 1]();
  platform::exit_process(status);
}
