// The kind of statement a run-time error report names.
#pragma once

enum class IoStatementKind { Read, Write, NoStatement };
