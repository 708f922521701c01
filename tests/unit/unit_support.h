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

using platform::HandleKind;

// Every kind of standard handle, one per row of a table over the kinds.
inline constexpr HandleKind every_kind[] = {HandleKind::Terminal, HandleKind::OtherDevice, HandleKind::RegularFile,
                                            HandleKind::Stream};

inline const char* kind_name(HandleKind kind) {
  switch (kind) {
    case HandleKind::Terminal: return "a terminal";
    case HandleKind::OtherDevice: return "a device that is no terminal";
    case HandleKind::RegularFile: return "a regular file";
    case HandleKind::Stream: return "a stream";
  }
  return "?";
}

// Whether a handle of `kind` reads as a console: one line per read.
inline bool is_console(HandleKind kind) { return kind == HandleKind::Terminal || kind == HandleKind::OtherDevice; }

// Queues `lines` as standard input of `kind` delivers them: a console one
// read each, ending CR LF; redirected, the lines joined, each ended by LF.
inline void queue_lines(const std::vector<std::string>& lines, HandleKind kind) {
  if (is_console(kind)) {
    for (const std::string& line : lines) fake::queue_bytes(line + "\r\n");
    return;
  }
  std::string stream;
  for (const std::string& line : lines) stream += line + "\n";
  if (!stream.empty()) fake::queue_bytes(stream);
}

// The reference input: the eight elements and an empty reply, each line as
// one read at a console, all in one stream redirected.
inline void queue_reference_input(HandleKind kind) {
  std::vector<std::string> lines = matris_test::kElementLines;
  lines.emplace_back();
  queue_lines(lines, kind);
}

// An arrangement of the standard handles: the kind of each. Unless both
// are character devices, the program has a separate output unit.
struct Handles {
  const char* name;
  HandleKind in;
  HandleKind out;
  bool shared() const { return is_console(in) && is_console(out); }
};

// Gives the fake back end the handles of `h`.
inline void use_handles(const Handles& h) {
  fake::state().stdin_kind = h.in;
  fake::state().stdout_kind = h.out;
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
    {"both on the console", HandleKind::Terminal, HandleKind::Terminal},
    {"input from a file, output redirected", HandleKind::RegularFile, HandleKind::RegularFile},
    {"input from the console, output redirected", HandleKind::Terminal, HandleKind::RegularFile},
    {"input from a file, output to the console", HandleKind::RegularFile, HandleKind::Terminal},
    {"input from a pipe, output redirected", HandleKind::Stream, HandleKind::RegularFile},
    {"input from a pipe, output to the console", HandleKind::Stream, HandleKind::Terminal},
};

}  // namespace unit
