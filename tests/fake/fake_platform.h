// An in-memory back end of the platform layer for the tests: scripted reads,
// captured and failing writes, failing allocations, and a process end that
// the test can catch.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shell_conventions.h"

namespace fake {

// Thrown by platform::exit_process, so that a test sees the end of the process.
struct ProcessExit {
  std::int32_t status;
};

// What one read request delivers. Aborted: a console interrupt cancelled
// the request before any byte came.
struct ReadStep {
  enum class Kind { Bytes, EndOfFile, Failure, Aborted } kind = Kind::Bytes;
  std::string bytes;  // delivered up to the request's capacity; the rest stays for the next request
};

struct WriteRequest {
  platform::StdHandle handle;
  std::string bytes;           // the bytes asked to be written
  std::size_t reads_made = 0;  // read requests made before this one
};

// A write request made to fail: the `index`-th request (from 0) writes
// `written` bytes and stops with `failure`.
struct WriteFault {
  std::size_t index;
  std::int32_t written;
  platform::WriteFailure failure;
};

struct SpawnCall {
  std::string path;
  std::string program_name;
  std::string switch_text;
  std::string command_text;
  std::size_t reads_made = 0;  // read requests made before the program started
};

struct State {
  platform::HandleKind stdin_kind = platform::HandleKind::RegularFile;
  platform::HandleKind stdout_kind = platform::HandleKind::RegularFile;  // standard error's too
  std::deque<ReadStep> reads;
  std::vector<std::int32_t> read_capacities;  // the capacity of each read request made
  std::vector<WriteRequest> writes;
  std::vector<WriteFault> write_faults;
  std::size_t allocations = 0;                // allocation requests made so far
  std::set<std::size_t> failing_allocations;  // indices (from 0) that fail
  std::set<void*> live_blocks;                // obtained and not yet released
  std::vector<std::string> environment;       // "name=value" entries, in the order of the block
  std::set<std::string> existing_files;
  std::set<std::string> directories;                           // exist, but are no files: file_exists is false for them
  std::map<std::string, platform::SpawnResult> spawn_results;  // by resolved path; absent means Other
  std::vector<SpawnCall> spawns;
  std::vector<std::string> existence_checks;
  bool os_is_nt_family = true;
  platform::ShellConventions conventions = platform::posix_shell_conventions(4095);  // Linux's longest path
};

// The fake's state; reset() restores the defaults.
State& state();
void reset();

// Everything written to `handle`, in order.
std::string written_to(platform::StdHandle handle);

// Queues reads: a console line arrives as one read ending in CR LF; a
// redirected stream arrives in requests of up to 132 bytes.
void queue_bytes(const std::string& bytes);
void queue_end_of_file();
void queue_failure();
void queue_aborted();

}  // namespace fake
