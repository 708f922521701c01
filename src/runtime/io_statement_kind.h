// The kind of statement a run-time error report names.
#pragma once

enum class IoStatementKind { Read, Write, NoStatement };

// The kind of the statement begun last: each output statement sets Write,
// each input statement Read, and nothing resets it in between.
extern IoStatementKind current_statement_kind;
