// The system calls a run must make, worked out from the record rules alone.
//
// The requests are written as one token each, in order:
//   T      one write request of a record's text on standard output
//   L      one write request of CR LF (a record's line break, or the line end
//          that an input statement, the pause or the exit owes an open line)
//   P      the pause line: its message and CR LF in one write request
//   E      a run-time report on standard error, in one write request
//   R132   a read request of a record (132 bytes asked)
//   R128   the pause's read request of a console reply (128 bytes asked)
//   X0 X1  the end of the process with its status
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace matris_budget {

// What the dialogue does, as far as requests go.
enum class StepKind {
  Record,       // an output record with text
  EmptyRecord,  // an output statement without items: a lone blank, no text
  Input,        // an input statement that takes one input line
  Pause,        // the closing pause, which takes one reply line
  Report,       // a run-time error, which ends the run
};

struct Step {
  StepKind kind;
};

// The dialogue's statements in order, up to the input statement
// `failing_input` (1 to 8) when it raises an error, else to the pause.
inline std::vector<Step> dialogue_steps(int failing_input = 0) {
  std::vector<Step> steps;
  for (int row = 0; row < 7; ++row) steps.push_back({StepKind::Record});  // the banner
  int inputs = 0;
  for (int matrix = 0; matrix < 2; ++matrix) {
    steps.push_back({StepKind::EmptyRecord});
    steps.push_back({StepKind::Record});  // the matrix's heading
    for (int element = 0; element < 4; ++element) {
      steps.push_back({StepKind::Record});  // the element's prompt
      steps.push_back({StepKind::Input});
      if (++inputs == failing_input) {
        steps.push_back({StepKind::Report});
        return steps;
      }
    }
  }
  steps.push_back({StepKind::EmptyRecord});
  steps.push_back({StepKind::Record});  // the product's heading
  steps.push_back({StepKind::Record});  // product row 1
  steps.push_back({StepKind::Record});  // product row 2
  steps.push_back({StepKind::Pause});
  return steps;
}

struct Handles {
  bool stdin_is_console;
  bool stdout_is_console;
};

// The requests of `steps`, standard input holding `line_lengths` (each line
// with its LF) in that order. Console input delivers one line per read;
// redirected input delivers 132 bytes per read, the last read the rest.
inline std::vector<std::string> expected_requests(const std::vector<Step>& steps, Handles handles,
                                                  const std::vector<std::size_t>& line_lengths) {
  // With both handles on the console one unit serves both directions and an
  // input statement ends its line; otherwise the output unit's line, once
  // open, stays open until the exit.
  const bool shared_unit = handles.stdin_is_console && handles.stdout_is_console;
  std::vector<std::string> requests;
  bool line_open = false;
  std::size_t line = 0;
  std::size_t consumed = 0;  // redirected input: bytes the statements have taken
  std::size_t buffered = 0;  // redirected input: bytes read so far
  auto take_line = [&](const char* console_read) {
    std::size_t length = line < line_lengths.size() ? line_lengths[line] : 0;
    ++line;
    if (handles.stdin_is_console) {
      requests.push_back(console_read);
      return;
    }
    // Each byte past those already read needs one more read of 132 bytes.
    consumed += length;
    while (buffered < consumed) {
      requests.push_back("R132");
      buffered += 132;
    }
  };
  int status = 0;
  for (const Step& step : steps) {
    switch (step.kind) {
      case StepKind::Record:
        if (line_open) requests.push_back("L");
        requests.push_back("T");
        line_open = true;
        break;
      case StepKind::EmptyRecord:
        if (line_open) requests.push_back("L");
        line_open = true;
        break;
      case StepKind::Input:
        if (shared_unit && line_open) requests.push_back("L");
        take_line("R132");
        if (shared_unit) line_open = false;
        break;
      case StepKind::Pause:
        if (line_open) requests.push_back("L");
        requests.push_back("P");
        take_line("R128");
        break;
      case StepKind::Report:
        requests.push_back("E");
        status = 1;
        break;
    }
  }
  if (line_open) requests.push_back("L");
  requests.push_back(status == 0 ? "X0" : "X1");
  return requests;
}

}  // namespace matris_budget
