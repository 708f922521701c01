// Run-time error reports.
#pragma once

#include "conio/console_unit.h"
#include "runtime/io_statement_kind.h"
#include "runtime/run_error_code.h"

// Writes the report of `code` on standard error, naming `unit` when `kind`
// names one, and ends the process with status 1. While the exit steps run,
// it ends the process with the status already chosen instead.
[[noreturn]] void report_run_error(RunErrorCode code, IoStatementKind kind, const ConsoleUnit* unit);
