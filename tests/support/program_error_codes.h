// The program's run-time error codes as the tests find them: each number a
// report can show is asked for its message, and those with one are the
// codes. A code added to the program is found without a list to keep. A
// header of its own, for the tests that link the program's core.
#pragma once

#include <vector>

#include "runtime/run_error_code.h"

namespace matris_test {

// Every code of the program, in increasing order of its number. A report
// shows the number in four digits, so no code lies outside 0 to 9999.
inline std::vector<RunErrorCode> program_error_codes() {
  std::vector<RunErrorCode> codes;
  for (int number = 0; number <= 9999; ++number) {
    const auto code = static_cast<RunErrorCode>(number);
    if (*run_error_message(code) != '\0') codes.push_back(code);
  }
  return codes;
}

}  // namespace matris_test
