// The value syntax of one element's input statement, as one table that both
// the unit tests (over the in-memory back end) and the end-to-end tests (the
// built program) run: the lines given for an element and what the statement
// makes of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace matris_test {

// Where a case holds: at a console, redirected, or both.
enum class Where { Both, ConsoleOnly, RedirectedOnly };

// On the shared console unit, whether the statement's record had reached its
// line end when the error came. An open record leaves the prompt's line open,
// so termination owes it one more line end.
enum class Record { Finished, Open };

struct ValueCase {
  const char* name;
  std::vector<std::string> lines;     // for one element, each followed by Enter; a console reads one each
  std::optional<std::int32_t> value;  // what the element receives; nullopt: it keeps what it held
  int error = 0;                      // the run-time error the statement raises, or 0
  Record record = Record::Finished;   // at an error
  Where where = Where::Both;

  bool holds_for(bool console) const { return where != (console ? Where::RedirectedOnly : Where::ConsoleOnly); }
};

// Every case, in the order of the syntax: plain values, separators, null
// values, repeat counts, signs, radix forms, quotes and parentheses, long
// value texts.
const std::vector<ValueCase>& value_cases();

}  // namespace matris_test
