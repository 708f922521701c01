// Helpers shared by the unit tests: the expected bytes of reports, and
// shorthands for input and output over the fake back end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"

namespace unit {

// The report of error `number` for a statement that names the console unit.
inline std::string read_report(const std::string& number, const std::string& message) {
  return "\r\nrun-time error F" + number + ": READ(CON)\r\n- " + message + "\r\n";
}
inline std::string write_report(const std::string& number, const std::string& message) {
  return "\r\nrun-time error F" + number + ": WRITE(CON)\r\n- " + message + "\r\n";
}
// The report of error `number` when no statement is named.
inline std::string plain_report(const std::string& number, const std::string& message) {
  return "\r\nrun-time error F" + number + "\r\n- " + message + "\r\n";
}

// The bytes of every write request made so far to standard output, in order.
inline std::vector<std::string> output_requests() {
  std::vector<std::string> requests;
  for (const fake::WriteRequest& request : fake::state().writes) {
    if (request.handle == platform::StdHandle::Output) requests.push_back(request.bytes);
  }
  return requests;
}

// Queues `lines` as a console delivers them (one read each, ending CR LF) or
// as a redirected stream (the lines joined, each ended by LF).
inline void queue_lines(const std::vector<std::string>& lines, bool console) {
  if (console) {
    for (const std::string& line : lines) fake::queue_bytes(line + "\r\n");
    return;
  }
  std::string stream;
  for (const std::string& line : lines) stream += line + "\n";
  if (!stream.empty()) fake::queue_bytes(stream);
}

// An arrangement of the standard handles: each a character device or not.
// Unless both are, the program has a separate output unit.
struct Handles {
  const char* name;
  bool stdin_device;
  bool stdout_device;
  bool shared() const { return stdin_device && stdout_device; }
};

inline constexpr Handles all_handles[] = {
    {"both on the console", true, true},
    {"both redirected", false, false},
    {"input from the console, output redirected", true, false},
    {"input redirected, output to the console", false, true},
};

}  // namespace unit
