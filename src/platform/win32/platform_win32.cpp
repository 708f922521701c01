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

WriteFailure write_failure_of(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL: return WriteFailure::DiskFull;
    case ERROR_ACCESS_DENIED: return WriteFailure::AccessDenied;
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
  for (const char* part : parts) {
    if (end != line) *end++ = ' ';
    std::size_t length = std::strlen(part);
    std::memcpy(end, part, length);
    end += length;
  }
  *end = '\0';
  return line;
}

}  // namespace

// Windows delivers a write to a pipe without a reader as a failed call, and
// the program installs no console control handler: nothing to prepare.
void prepare_process() {}

bool is_character_device(StdHandle handle) {
  HANDLE system = system_handle(handle);
  if (system == nullptr || system == INVALID_HANDLE_VALUE) return true;
  DWORD type = GetFileType(system);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_UNKNOWN;
}

// ReadFile never translates: CR, LF and Ctrl+Z arrive as they were sent.
std::int32_t read_request(StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  if (capacity <= 0) return 0;
  DWORD delivered = 0;
  if (ReadFile(system_handle(handle), buffer, static_cast<DWORD>(capacity), &delivered, nullptr)) {
    return static_cast<std::int32_t>(delivered);
  }
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

WriteResult write_request(StdHandle handle, const std::uint8_t* bytes, std::int32_t count) {
  HANDLE system = system_handle(handle);
  std::int32_t written = 0;
  while (written < count) {
    DWORD done = 0;
    if (!WriteFile(system, bytes + written, static_cast<DWORD>(count - written), &done, nullptr)) {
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

bool file_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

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
