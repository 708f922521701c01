// Helpers shared by the unit tests: shorthands for input and output over the
// fake back end, and the commands the program started.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "expected_bytes.h"
#include "fake_platform.h"

namespace unit {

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

// The reference input: the eight elements and an empty reply, each line as
// one read at a console, all in one stream redirected.
inline void queue_reference_input(bool console) {
  std::vector<std::string> lines = matris_test::kElementLines;
  lines.emplace_back();
  queue_lines(lines, console);
}

// An arrangement of the standard handles: each a character device or not,
// and redirected standard input a regular file or a pipe. Unless both
// handles are devices, the program has a separate output unit.
struct Handles {
  const char* name;
  bool stdin_device;
  bool stdout_device;
  bool stdin_pipe = false;
  bool shared() const { return stdin_device && stdout_device; }
};

// Gives the fake back end the handles of `h`.
inline void use_handles(const Handles& h) {
  using platform::HandleKind;
  fake::state().stdin_kind = h.stdin_device ? HandleKind::Terminal
                             : h.stdin_pipe ? HandleKind::Stream
                                            : HandleKind::RegularFile;
  fake::state().stdout_kind = h.stdout_device ? HandleKind::Terminal : HandleKind::RegularFile;
}

// A command the program started: the file, the name it was given, the switch
// and the command text.
struct Started {
  std::string path;
  std::string program_name;
  std::string switch_text;
  std::string command_text;
  bool operator==(const Started&) const = default;
};

inline void PrintTo(const Started& s, std::ostream* os) {
  *os << "{" << s.path << ", " << s.program_name << ", " << s.switch_text << ", " << s.command_text << "}";
}

// Every command started so far, in order.
inline std::vector<Started> started_commands() {
  std::vector<Started> started;
  for (const fake::SpawnCall& call : fake::state().spawns) {
    started.push_back({call.path, call.program_name, call.switch_text, call.command_text});
  }
  return started;
}

// Every reply is run through a recording interpreter named by COMSPEC, which
// ends with `status`.
inline const std::string recorder = "/opt/rec";
inline void install_recording_interpreter(std::int32_t status) {
  fake::state().environment.push_back("COMSPEC=" + recorder);
  fake::state().existing_files.insert(recorder);
  fake::state().spawn_results[recorder] = {platform::SpawnFailure::None, status};
}

// What the recording interpreter is started with for `commands`, in order.
inline std::vector<Started> recorder_runs(const std::vector<std::string>& commands) {
  std::vector<Started> started;
  for (const std::string& command : commands) started.push_back({recorder, recorder, "-c", command});
  return started;
}

inline constexpr Handles all_handles[] = {
    {"both on the console", true, true},
    {"input from a file, output redirected", false, false},
    {"input from the console, output redirected", true, false},
    {"input from a file, output to the console", false, true},
    {"input from a pipe, output redirected", false, false, true},
    {"input from a pipe, output to the console", false, true, true},
};

}  // namespace unit
