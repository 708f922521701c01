// Win32 back end of the platform layer: the requests on the standard
// handles, the system's version, the environment, files, memory and the end
// of the process. Each standard handle's transfers go by the routine that
// classify_handle (classify_handle.cpp) chose for its kind
// (transfer_routines.h); the pause's interpreter is started in
// process_start.cpp.
#include "platform/platform.h"

#include <cstring>

#include "platform/shell_conventions.h"
#include "platform/win32/back_end_state.h"
#include "platform/win32/system_errors.h"

namespace platform {
namespace {

// The environment block as the process found it on the first lookup. It is
// never freed, so the values handed out stay valid for the whole run.
const char* environment_block() {
  static const char* const block = GetEnvironmentStringsA();
  return block;
}

// How a read that delivered no byte ended: the end of a pipe is a failed
// read (ERROR_BROKEN_PIPE, ERROR_PIPE_NOT_CONNECTED), the end of a file or a
// console read that returned nothing a successful one.
ReadOutcome outcome_without_bytes(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED: return ReadOutcome::EndOfFile;
    case ERROR_OPERATION_ABORTED: return ReadOutcome::Aborted;
    default: return ReadOutcome::Failed;
  }
}

}  // namespace

// Windows delivers a write to a pipe without a reader as a failed call, and
// the program installs no console control handler: nothing to prepare.
void prepare_process() {}

// ReadFile never translates: CR, LF and Ctrl+Z arrive as they were sent.
ReadResult read_request(StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  if (capacity <= 0) return {0, ReadOutcome::EndOfFile};
  win32::HandleState& state = win32::handle_state(handle);
  const win32::Transfer transfer = state.routine->read(state, buffer, static_cast<DWORD>(capacity));
  if (transfer.count > 0) return {static_cast<std::int32_t>(transfer.count), ReadOutcome::Delivered};
  return {0, outcome_without_bytes(transfer.error)};
}

// A call that takes part of the rest is followed by one for what is left; a
// call that takes no byte without an error ends the request.
WriteResult write_request(StdHandle handle, const std::uint8_t* bytes, std::int32_t count) {
  win32::HandleState& state = win32::handle_state(handle);
  std::int32_t written = 0;
  while (written < count) {
    const win32::Transfer transfer = state.routine->write(state, bytes + written, static_cast<DWORD>(count - written));
    written += static_cast<std::int32_t>(transfer.count);
    if (transfer.error != ERROR_SUCCESS) return {written, win32::write_failure_of(transfer.error)};
    if (transfer.count == 0) break;
  }
  return {written, WriteFailure::None};
}

bool query_os_is_nt_family() { return (GetVersion() & 0x80000000u) == 0; }

// The block is a run of "name=value" strings ended by an empty one; the
// cursor is the offset of the next.
const char* next_environment_entry(std::size_t& cursor) {
  const char* block = environment_block();
  if (block == nullptr || block[cursor] == '\0') return nullptr;
  const char* entry = block + cursor;
  cursor += std::strlen(entry) + 1;
  return entry;
}

bool file_exists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void* allocate_memory(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void release_memory(void* memory) {
  if (memory != nullptr) HeapFree(GetProcessHeap(), 0, memory);
}

void exit_process(std::int32_t status) { ExitProcess(static_cast<UINT>(status)); }

// The longest path a call of Windows takes; GetFileAttributesA itself refuses
// a path beyond MAX_PATH unless the system lifts that limit.
constexpr ShellConventions conventions = windows_shell_conventions(32767);

const ShellConventions& shell_conventions() { return conventions; }

}  // namespace platform
