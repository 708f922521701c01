#include "runtime/run_error_code.h"

const char* run_error_message(RunErrorCode code) {
  switch (code) {
    case RunErrorCode::IntegerOverflowOnInput: return "INTEGER overflow on input";
    case RunErrorCode::InvalidInteger: return "invalid INTEGER";
    case RunErrorCode::MultipleRadixSpecifiers: return "multiple radix specifiers";
    case RunErrorCode::IllegalRadixSpecifier: return "illegal radix specifier";
    case RunErrorCode::TerminalBufferOverflow: return "terminal buffer overflow";
    case RunErrorCode::FileReadOnlyOrLocked: return "file read-only or locked against writing";
    case RunErrorCode::NoSpaceLeftOnDevice: return "no space left on device";
    case RunErrorCode::FileNotOpenForReading: return "file not open for reading or file locked";
    case RunErrorCode::EndOfFileEncountered: return "end of file encountered";
    case RunErrorCode::PositiveRepeatExpected: return "positive integer expected in repeat field";
    case RunErrorCode::MultipleRepeatField: return "multiple repeat field";
    case RunErrorCode::InvalidNumberInInput: return "invalid number in input";
    case RunErrorCode::HeapSpaceLimitExceeded: return "heap space limit exceeded";
    case RunErrorCode::OutOfMemory: return "out of memory";
    case RunErrorCode::ArrayTemporaryOutOfMemory: return "cannot allocate array temporary - out of memory";
  }
  return "";
}
