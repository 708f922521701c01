// Win32 back end of the platform layer.
#include "platform/platform.h"

#include <cstring>
#include <iterator>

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

// Whether `text` holds a blank or a tab, which would split it on a command line.
bool holds_blank(const char* text) { return std::strpbrk(text, " \t") != nullptr; }

// The command line "name switch text"; CreateProcessA may write into it, so
// it is a buffer of our own. A name that holds a blank or a tab is quoted,
// as the interpreter's own parsing needs to find its name whole; any other
// goes as supplied. nullptr when no memory can be had.
char* joined_command_line(const CommandArguments& arguments) {
  const char* parts[] = {arguments.program_name, arguments.switch_text, arguments.command_text};
  const bool quoted = holds_blank(arguments.program_name);
  std::size_t size = quoted ? 2 : 0;
  for (const char* part : parts) size += std::strlen(part) + 1;
  char* line = static_cast<char*>(allocate_memory(size));
  if (line == nullptr) return nullptr;
  char* end = line;
  for (std::size_t i = 0; i < std::size(parts); ++i) {
    // Each part after the first follows a blank, also when the first is empty.
    if (i > 0) *end++ = ' ';
    const bool quote = quoted && i == 0;
    if (quote) *end++ = '"';
    std::size_t length = std::strlen(parts[i]);
    std::memcpy(end, parts[i], length);
    end += length;
    if (quote) *end++ = '"';
  }
  *end = '\0';
  return line;
}

enum class Direction { Read, Write };

// What the transfers on a standard handle learn of it as they go.
struct TransferState {
  bool overlapped_file = false;  // a disk file opened for overlapped I/O
  ULONGLONG read_offset = 0;     // where the next read of such a file starts
};

TransferState& transfer_state(StdHandle handle) {
  static TransferState states[3];
  return states[static_cast<std::size_t>(handle)];
}

// The position an OVERLAPPED names on a disk file opened for overlapped I/O,
// which keeps no file pointer for us: a write goes to the end of the file, as
// on a file opened for appending, and a read where the last one ended.
void set_file_position(OVERLAPPED& overlapped, StdHandle handle, Direction direction) {
  if (direction == Direction::Write) {
    overlapped.Offset = 0xFFFFFFFFu;
    overlapped.OffsetHigh = 0xFFFFFFFFu;
    return;
  }
  const ULONGLONG offset = transfer_state(handle).read_offset;
  overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
}

// One transfer with an OVERLAPPED of its own and an event of our own, waited
// for until it has ended. The event's handle goes into the OVERLAPPED with
// its low-order bit set, which keeps the completion out of any I/O completion
// port that whoever handed the handle on has bound it to: a packet there
// would carry the address of our OVERLAPPED into that process. A call that
// returns TRUE has ended, and its own count is the count. A message longer
// than the request (ERROR_MORE_DATA) is a delivered read of what fits, and
// the end of an overlapped disk file (ERROR_HANDLE_EOF) is a read of no byte.
template <typename Start>
BOOL overlapped_transfer(StdHandle handle, Direction direction, DWORD* done, Start start) {
  static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  OVERLAPPED overlapped;
  std::memset(&overlapped, 0, sizeof overlapped);
  overlapped.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(event) | 1u);
  const bool disk = file_type_of(handle) == FILE_TYPE_DISK;
  if (disk) set_file_position(overlapped, handle, direction);
  BOOL ended = start(done, &overlapped);
  DWORD error = ended ? ERROR_SUCCESS : GetLastError();
  if (error == ERROR_IO_PENDING || error == ERROR_MORE_DATA) {
    if (error == ERROR_IO_PENDING) WaitForSingleObject(event, INFINITE);
    ended = GetOverlappedResult(system_handle(handle), &overlapped, done, TRUE);
    error = ended ? ERROR_SUCCESS : GetLastError();
  }
  if (error == ERROR_HANDLE_EOF) *done = 0;
  if (error == ERROR_MORE_DATA || error == ERROR_HANDLE_EOF) ended = TRUE;
  if (ended && disk && direction == Direction::Read) transfer_state(handle).read_offset += *done;
  SetLastError(error);
  return ended;
}

// One ReadFile or WriteFile whose transfer has ended when it returns, with
// their result, count and last error; `start(count, overlapped)` makes the
// call on the standard handle `handle`. Whoever passed a pipe end on may have
// opened it for overlapped I/O: a call on it without an OVERLAPPED waits on
// the handle, which another transfer on the same pipe end also signals, and
// then returns while its own transfer is still under way, with a count that
// is not its own. So a pipe always goes as an overlapped transfer. Consoles
// and disk files go as they are (an OVERLAPPED would set a disk file's
// position); a disk file opened for overlapped I/O refuses a call without an
// OVERLAPPED (ERROR_INVALID_PARAMETER), and from then on goes as an
// overlapped transfer too.
template <typename Start>
BOOL whole_transfer(StdHandle handle, Direction direction, DWORD* done, Start start) {
  *done = 0;
  const DWORD type = file_type_of(handle);
  TransferState& state = transfer_state(handle);
  if (type == FILE_TYPE_PIPE || state.overlapped_file) return overlapped_transfer(handle, direction, done, start);
  const BOOL ended = start(done, nullptr);
  if (ended || type != FILE_TYPE_DISK || GetLastError() != ERROR_INVALID_PARAMETER) return ended;
  state.overlapped_file = true;
  return overlapped_transfer(handle, direction, done, start);
}

// How long the program waits before it asks a non-blocking pipe again.
constexpr DWORD not_ready_pause_ms = 10;

// The next piece to offer a non-blocking (PIPE_NOWAIT) pipe that took
// nothing of `asked` bytes: half of them, since Wine takes such a write only
// when all of it fits; once a single byte finds no room, after a pause.
std::int32_t smaller_piece(std::int32_t asked) {
  if (asked > 1) return asked / 2;
  Sleep(not_ready_pause_ms);
  return 1;
}

}  // namespace

// Windows delivers a write to a pipe without a reader as a failed call, and
// the program installs no console control handler: nothing to prepare.
void prepare_process() {}

// A handle that is missing or invalid, or of a type that cannot be told,
// counts as a device; a character device is a console when it has a
// console mode.
HandleKind classify_handle(StdHandle handle) {
  HANDLE system = system_handle(handle);
  if (system == nullptr || system == INVALID_HANDLE_VALUE) return HandleKind::OtherDevice;
  switch (file_type_of(handle)) {
    case FILE_TYPE_DISK: return HandleKind::RegularFile;
    case FILE_TYPE_PIPE: return HandleKind::Stream;
    case FILE_TYPE_CHAR: break;
    default: return HandleKind::OtherDevice;
  }
  DWORD mode = 0;
  return GetConsoleMode(system, &mode) != 0 ? HandleKind::Terminal : HandleKind::OtherDevice;
}

// ReadFile never translates: CR, LF and Ctrl+Z arrive as they were sent.
// Ctrl+C during a console read makes it return no byte with
// ERROR_OPERATION_ABORTED while the default handler ends the process on
// another thread: that is no end of the input. The end of a pipe is
// ERROR_BROKEN_PIPE; an empty non-blocking (PIPE_NOWAIT) pipe answers
// ERROR_NO_DATA at once, and is asked again after a pause.
ReadResult read_request(StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  if (capacity <= 0) return {0, ReadOutcome::EndOfFile};
  HANDLE system = system_handle(handle);
  for (;;) {
    DWORD delivered = 0;
    SetLastError(ERROR_SUCCESS);  // a successful call leaves the last error as it was
    BOOL done = whole_transfer(handle, Direction::Read, &delivered, [&](DWORD* count, OVERLAPPED* overlapped) {
      return ReadFile(system, buffer, static_cast<DWORD>(capacity), count, overlapped);
    });
    if (done && delivered > 0) return {static_cast<std::int32_t>(delivered), ReadOutcome::Delivered};
    DWORD error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) return {0, ReadOutcome::Aborted};
    if (done || error == ERROR_BROKEN_PIPE) return {0, ReadOutcome::EndOfFile};
    if (error != ERROR_NO_DATA || file_type_of(handle) != FILE_TYPE_PIPE) return {0, ReadOutcome::Failed};
    Sleep(not_ready_pause_ms);
  }
}

// A pipe that takes no byte of a write is a non-blocking one without room
// yet (a pipe that waits takes every byte before it returns): the rest is
// offered again, in smaller pieces, until it goes.
WriteResult write_request(StdHandle handle, const std::uint8_t* bytes, std::int32_t count) {
  HANDLE system = system_handle(handle);
  std::int32_t written = 0;
  std::int32_t piece = count;
  while (written < count) {
    DWORD done = 0;
    const std::int32_t asked = piece < count - written ? piece : count - written;
    if (!whole_transfer(handle, Direction::Write, &done, [&](DWORD* count_done, OVERLAPPED* overlapped) {
          return WriteFile(system, bytes + written, static_cast<DWORD>(asked), count_done, overlapped);
        })) {
      return {written, write_failure_of(GetLastError())};
    }
    written += static_cast<std::int32_t>(done);
    piece = count - written;
    if (done > 0) continue;
    if (file_type_of(handle) != FILE_TYPE_PIPE) return {written, WriteFailure::None};
    piece = smaller_piece(asked);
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

// The longest path a call of Windows takes; GetFileAttributesA itself refuses
// a path beyond MAX_PATH unless the system lifts that limit.
constexpr ShellConventions conventions = windows_shell_conventions(32767);

const ShellConventions& shell_conventions() { return conventions; }

}  // namespace platform
