// Termination through the registered exit steps.
#pragma once

#include <cstdint>

// Adds `step` to the procedures run at the end of the process. At most
// ExitSteps::capacity steps are registered in a run: one more is a
// programmer error, which aborts the process in every build.
void register_exit_step(void (*step)());

// Runs the exit steps, last registered first, and ends the process with
// `status`.
[[noreturn]] void exit_program(std::int32_t status);
