/*
 * Defines the platform functions over one shared State object, so a run touches no real handles,
 * files or programs. A test calls reset() first, then fills in the state and queues reads; the
 * code under test consumes that script through the platform calls, which also log their arguments.
 * Afterwards the test inspects the logs, for example through written_to(). The number of read
 * requests so far serves as a clock that places writes and program starts among the reads.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fake {
namespace {

// Must stay defined before live_block_release: statics of one file are destroyed in reverse order,
// so the block set still exists when that destructor walks it.
State the_state;

void release_live_blocks() {
  for (void* block : the_state.live_blocks) std::free(block);
  the_state.live_blocks.clear();
}

// Gives back, at the end of the test process and before the state itself
// goes, what the last run left behind.
struct LiveBlockRelease {
  ~LiveBlockRelease() { release_live_blocks(); }
} live_block_release;

}  // namespace

State& state() { return the_state; }

void reset() {
  // A run that a report ended leaves storage behind, as a real process leaves
  // it to the system; it is given back here.
  release_live_blocks();
  // Assigning a fresh State only drops the block pointers, so the blocks have to be freed before
  // this.
  the_state = State{};
}

std::string written_to(platform::StdHandle handle) {
  std::string all;
  for (const WriteRequest& request : the_state.writes) {
    if (request.handle == handle) all += request.bytes;
  }
  return all;
}

void queue_bytes(const std::string& bytes) { the_state.reads.push_back({ReadStep::Kind::Bytes, bytes}); }
void queue_end_of_file() { the_state.reads.push_back({ReadStep::Kind::EndOfFile, {}}); }
void queue_failure() { the_state.reads.push_back({ReadStep::Kind::Failure, {}}); }
void queue_aborted() { the_state.reads.push_back({ReadStep::Kind::Aborted, {}}); }

}  // namespace fake

namespace platform {

using fake::the_state;

void prepare_process() {}

HandleKind classify_handle(StdHandle handle) {
  return handle == StdHandle::Input ? the_state.stdin_kind : the_state.stdout_kind;
}

ReadResult read_request(StdHandle, std::uint8_t* buffer, std::int32_t capacity) {
  // Logged before the queue is looked at, so a request that finds no step counts too.
  the_state.read_capacities.push_back(capacity);
  if (the_state.reads.empty()) return {0, ReadOutcome::EndOfFile};
  fake::ReadStep& step = the_state.reads.front();
  ReadOutcome outcome = ReadOutcome::Delivered;
  switch (step.kind) {
    case fake::ReadStep::Kind::Bytes: break;
    case fake::ReadStep::Kind::EndOfFile: outcome = ReadOutcome::EndOfFile; break;
    case fake::ReadStep::Kind::Failure: outcome = ReadOutcome::Failed; break;
    case fake::ReadStep::Kind::Aborted: outcome = ReadOutcome::Aborted; break;
  }
  if (outcome != ReadOutcome::Delivered) {
    the_state.reads.pop_front();
    return {0, outcome};
  }
  // A step longer than the capacity is spread over requests: 200 bytes at capacity 132 arrive as
  // 132, then 68, and only then is the step removed.
  std::size_t n = std::min(step.bytes.size(), static_cast<std::size_t>(capacity));
  std::memcpy(buffer, step.bytes.data(), n);
  step.bytes.erase(0, n);
  if (step.bytes.empty()) the_state.reads.pop_front();
  // An empty Bytes step is consumed above and reads as end of file.
  if (n == 0) return {0, ReadOutcome::EndOfFile};
  return {static_cast<std::int32_t>(n), ReadOutcome::Delivered};
}

WriteResult write_request(StdHandle handle, const std::uint8_t* bytes, std::int32_t count) {
  std::size_t index = the_state.writes.size();
  std::string asked(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
  // The whole request is logged first; a matching fault then cuts the entry. With index 1 and
  // written 3, the second request "abcdef" is kept as "abc".
  the_state.writes.push_back({handle, asked, the_state.read_capacities.size()});
  for (const fake::WriteFault& fault : the_state.write_faults) {
    if (fault.index == index) {
      the_state.writes.back().bytes = asked.substr(0, static_cast<std::size_t>(fault.written));
      return {fault.written, fault.failure};
    }
  }
  return {count, WriteFailure::None};
}

bool query_os_is_nt_family() { return the_state.os_is_nt_family; }

const char* next_environment_entry(std::size_t& cursor) {
  if (cursor >= the_state.environment.size()) return nullptr;
  return the_state.environment[cursor++].c_str();
}

bool file_exists(const char* path) {
  the_state.existence_checks.push_back(path);
  return the_state.existing_files.count(path) != 0 && the_state.directories.count(path) == 0;
}

SpawnResult start_program_and_wait(const char* path, const CommandArguments& arguments) {
  the_state.spawns.push_back(
      {path, arguments.program_name, arguments.switch_text, arguments.command_text, the_state.read_capacities.size()});
  auto result = the_state.spawn_results.find(path);
  // The call is already logged, so a path without a scripted result still shows up in spawns.
  if (result == the_state.spawn_results.end()) return {SpawnFailure::Other, 0};
  return result->second;
}

void* allocate_memory(std::size_t size) {
  // Failed requests use up an index as well, so later indices do not shift.
  std::size_t index = the_state.allocations++;
  if (the_state.failing_allocations.count(index) != 0) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr) the_state.live_blocks.insert(block);
  return block;
}

void release_memory(void* memory) {
  // Forgotten before it is freed, or release_live_blocks() would free it a second time.
  the_state.live_blocks.erase(memory);
  std::free(memory);
}

void exit_process(std::int32_t status) { throw fake::ProcessExit{status}; }

const ShellConventions& shell_conventions() { return the_state.conventions; }

}  // namespace platform
