#include "runtime/process_state.h"

ConsoleUnit* console_unit = nullptr;
ConsoleUnit* console_output_unit = nullptr;
bool stdin_is_device = false;
IoStatementKind current_statement_kind = IoStatementKind::NoStatement;
bool os_is_nt_family = false;
ExitSteps exit_steps = {};
bool terminating = false;
OutputStatementState output_statement = {};
