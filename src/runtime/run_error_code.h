// The run-time errors, valued by the number their report prints.
#pragma once

enum class RunErrorCode : int {
  IntegerOverflowOnInput = 6100,
  InvalidInteger = 6101,
  MultipleRadixSpecifiers = 6302,
  IllegalRadixSpecifier = 6303,
  TerminalBufferOverflow = 6407,
  FileReadOnlyOrLocked = 6421,
  NoSpaceLeftOnDevice = 6422,
  FileNotOpenForReading = 6500,
  EndOfFileEncountered = 6501,
  PositiveRepeatExpected = 6502,
  MultipleRepeatField = 6503,
  InvalidNumberInInput = 6504,
  HeapSpaceLimitExceeded = 6700,
  OutOfMemory = 6717,
  ArrayTemporaryOutOfMemory = 6763,
};

// The fixed message text of `code`, zero-terminated; the empty text for an
// `int` value that is no code.
const char* run_error_message(RunErrorCode code);
