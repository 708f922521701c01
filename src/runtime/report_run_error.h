// Run-time error reports, and the storage whose refusal is one.
#pragma once

#include <cstddef>

#include "runtime/io_statement_kind.h"
#include "runtime/run_error_code.h"

struct ConsoleUnit;

// Writes the report of `code` on standard error, naming `unit` when `kind`
// names one, and ends the process with status 1. While the exit steps run,
// it ends the process with the status already chosen instead.
[[noreturn]] void report_run_error(RunErrorCode code, IoStatementKind kind, const ConsoleUnit* unit);

// Storage of `size` bytes for the program's own use, which the caller gives
// back with release_storage. Reports `failure` with no statement named when
// it cannot be obtained.
void* obtain_storage(std::size_t size, RunErrorCode failure);

// Gives back storage that obtain_storage gave; nullptr is let be.
void release_storage(void* storage);
