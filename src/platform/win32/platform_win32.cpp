// Win32 back end of the platform layer.
#include "platform/platform.h"

#include <cstring>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/shell_conventions.h"

namespace platform {
namespace {

DWORD std_handle_id(StdHandle handle) {
  switch (handle) {
    case StdHandle::Input: return STD_INPUT_HANDLE;
    case StdHandle::Output: return STD_OUTPUT_HANDLE;
    case StdHandle::Error: break;
  }
  return STD_ERROR_HANDLE;
}

// The system handle behind a standard handle; it may be null or invalid, and
// the calls made on it then fail and are reported as such.
HANDLE system_handle(StdHandle handle) { return GetStdHandle(std_handle_id(handle)); }

// The file type of a standard handle, asked once: the program never changes
// its standard handles, and every transfer needs to know whether it is a pipe.
DWORD file_type_of(StdHandle handle) {
  static DWORD types[3] = {};
  static bool known[3] = {};
  auto index = static_cast<std::size_t>(handle);
  if (!known[index]) {
    types[index] = GetFileType(system_handle(handle));
    known[index] = true;
  }
  return types[index];
}

// ERROR_DISK_QUOTA_EXCEEDED, which the mingw-w64 headers do not name.
constexpr DWORD error_disk_quota_exceeded = 1295;

WriteFailure write_failure_of(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case error_disk_quota_exceeded: return WriteFailure::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return WriteFailure::AccessDenied;
    case ERROR_LOCK_VIOLATION: return WriteFailure::LockViolation;
    default: return WriteFailure::Other;
  }
}

SpawnFailure spawn_failure_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return SpawnFailure::NotFound;
    case ERROR_ACCESS_DENIED: return SpawnFailure::AccessDenied;
    default: return SpawnFailure::Other;
  }
}

// The environment block as the process found it on the first lookup. It is
// never freed, so the values handed out stay valid for the whole run.
const char* environment_block() {
  static const char* const block = GetEnvironmentStringsA();
  return block;
}

// The command line "name switch text"; CreateProcessA may write into it, so
// it is a buffer of our own. nullptr when no memory can be had.
char* joined_command_line(const CommandArguments& arguments) {
  const char* parts[] = {arguments.program_name, arguments.switch_text, arguments.command_text};
  std::size_t size = 0;
  for (const char* part : parts) size += std::strlen(part) + 1;
  char* line = static_cast<char*>(allocate_memory(size));
  if (line == nullptr) return nullptr;
  char* end = line;
  bool first = true;
  for (const char* part : parts) {
    // Each part after the first follows a blank, also when the first is empty.
    if (!first) *end++ = ' ';
    first = false;
    std::size_t length = std::strlen(part);
    std::memcpy(end, part, length);
    end += length;
  }
  *end = '\0';
  return line;
}

// One ReadFile or WriteFile whose transfer has ended when it returns, with
// their result, count and last error; `start(count, overlapped)` makes the
// call on the standard handle `handle`. Whoever passed a pipe end on may have
// opened it for overlapped I/O: a call on it without an OVERLAPPED waits on
// the handle, which another transfer on the same pipe end also signals, and
// then returns while its own transfer is still under way, with a count that
// is not its own. So a pipe gets an OVERLAPPED with an event of our own and
// the call waits for its own transfer. Consoles and disk files go as they are
// (an OVERLAPPED would set a disk file's position; an overlapped disk handle
// refuses a call without one, which is then a failed request).
template <typename Start>
BOOL whole_transfer(StdHandle handle, DWORD* done, Start start) {
  *done = 0;
  if (file_type_of(handle) != FILE_TYPE_PIPE) return start(done, nullptr);
  static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  OVERLAPPED overlapped;
  std::memset(&overlapped, 0, sizeof overlapped);
  overlapped.hEvent = event;
  BOOL ended = start(nullptr, &overlapped);
  if (ended || GetLastError() == ERROR_IO_PENDING)
    ended = GetOverlappedResult(system_handle(handle), &overlapped, done, TRUE);
  // With an OVERLAPPED the end of a pipe's data is an error; without one, a
  // success with no bytes.
  if (!ended && GetLastError() == ERROR_HANDLE_EOF) return TRUE;
  return ended;
}

}  // namespace

// Windows delivers a write to a pipe without a reader as a failed call, and
// the program installs no console control handler: nothing to prepare.
void prepare_process() {}

bool is_character_device(StdHandle handle) {
  HANDLE system = system_handle(handle);
  if (system == nullptr || system == INVALID_HANDLE_VALUE) return true;
  DWORD type = file_type_of(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_UNKNOWN;
}

// A handle that is missing or invalid has the type FILE_TYPE_UNKNOWN.
bool is_regular_file(StdHandle handle) { return file_type_of(handle) == FILE_TYPE_DISK; }

// ReadFile never translates: CR, LF and Ctrl+Z arrive as they were sent.
// Ctrl+C during a console read makes it return no byte with
// ERROR_OPERATION_ABORTED while the default handler ends the process on
// another thread: that is no end of the input.
ReadResult read_request(StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  if (capacity <= 0) return {0, ReadOutcome::EndOfFile};
  DWORD delivered = 0;
  HANDLE system = system_handle(handle);
  SetLastError(ERROR_SUCCESS);  // a successful call leaves the last error as it was
  BOOL done = whole_transfer(handle, &delivered, [&](DWORD* count, OVERLAPPED* overlapped) {
    return ReadFile(system, buffer, static_cast<DWORD>(capacity), count, overlapped);
  });
  if (done && delivered > 0) return {static_cast<std::int32_t>(delivered), ReadOutcome::Delivered};
  DWORD error = GetLastError();
  if (error == ERROR_OPERATION_ABORTED) return {0, ReadOutcome::Aborted};
  if (done || error == ERROR_BROKEN_PIPE) return {0, ReadOutcome::EndOfFile};
  return {0, ReadOutcome::Failed};
}

bool input_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(system_handle(StdHandle::Input), &mode) != 0;
}

WriteResult write_request(StdHandle handle, const std::uint8_t* bytes, std::int32_t count) {
  HANDLE system = system_handle(handle);
  std::int32_t written = 0;
  while (written < count) {
    DWORD done = 0;
    if (!whole_transfer(handle, &done, [&](DWORD* count_done, OVERLAPPED* overlapped) {
          return WriteFile(system, bytes + written, static_cast<DWORD>(count - written), count_done, overlapped);
        })) {
      return {written, write_failure_of(GetLastError())};
    }
    if (done == 0) return {written, WriteFailure::None};
    written += static_cast<std::int32_t>(done);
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

SpawnResult start_program_and_wait(const char* path, const CommandArguments& arguments) {
  char* command_line = joined_command_line(arguments);
  if (command_line == nullptr) return {SpawnFailure::Other, 0};

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);

  // Inheriting handles without STARTF_USESTDHANDLES gives the child our own
  // standard handles; no creation flags, so it shares our console.
  BOOL created = CreateProcessA(path, command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  DWORD error = created ? ERROR_SUCCESS : GetLastError();
  release_memory(command_line);
  if (!created) return {spawn_failure_of(error), 0};

  DWORD exit_code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &exit_code)) {
    exit_code = static_cast<DWORD>(-1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {SpawnFailure::None, static_cast<std::int32_t>(exit_code)};
}

void* allocate_memory(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void release_memory(void* memory) {
  if (memory != nullptr) HeapFree(GetProcessHeap(), 0, memory);
}

void exit_process(std::int32_t status) { ExitProcess(static_cast<UINT>(status)); }

const ShellConventions& shell_conventions() { return windows_shell_conventions; }

}  // namespace platform
