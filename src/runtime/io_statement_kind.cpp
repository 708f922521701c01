#include "runtime/io_statement_kind.h"

IoStatementKind current_statement_kind = IoStatementKind::NoStatement;
