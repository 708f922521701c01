// The process-wide state of the program, all of it in one place.
#pragma once

#include <cstddef>

#include "conio/console_unit.h"
#include "runtime/io_statement_kind.h"

// The procedures run at the end of the process, last registered first.
struct ExitSteps {
  static constexpr std::size_t capacity = 4;
  void (*steps[capacity])();
  std::size_t count;
  std::int32_t status;  // the status the process ends with, once chosen
};

// The output statement in progress (output statements never overlap).
struct OutputStatementState {
  std::int32_t chars_in_record;
  std::int32_t pending_blanks;
};

extern ConsoleUnit* console_unit;         // serves input, and output when alone
extern ConsoleUnit* console_output_unit;  // exists when a handle is redirected
extern bool stdin_is_device;
extern IoStatementKind current_statement_kind;
extern bool os_is_nt_family;
extern ExitSteps exit_steps;
extern bool terminating;
extern OutputStatementState output_statement;
