// Win32 back end: running the pause's command interpreter.
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "platform/win32/system_errors.h"

namespace platform {
namespace {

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

// The program's own standard handles, as the started program gets them with
// STARTF_USESTDHANDLES, and the copies made for it. Without that flag a
// console program started by one without a console (detached, or under a
// parent that has none) would get the handles of a console of its own, and
// what it writes would reach no one. A handle that the program is missing
// goes as none (null), not as INVALID_HANDLE_VALUE, which asks for a
// console's handle (a system that makes the child a console of its own may
// put one in place of none too). The handles must be inheritable; one that
// is not goes as an inheritable copy, closed once the program has started.
struct HandedHandles {
  HANDLE handles[3] = {nullptr, nullptr, nullptr};
  HANDLE copies[3] = {nullptr, nullptr, nullptr};
};

HANDLE inheritable_handle(DWORD id, HANDLE& copy) {
  const HANDLE own = GetStdHandle(id);
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return nullptr;
  DWORD flags = 0;
  if (GetHandleInformation(own, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0) return own;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, own, process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) copy = nullptr;
  return copy != nullptr ? copy : own;
}

void hand_over_standard_handles(STARTUPINFOA& startup, HandedHandles& handed) {
  const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (std::size_t i = 0; i < std::size(ids); ++i) handed.handles[i] = inheritable_handle(ids[i], handed.copies[i]);
  startup.dwFlags |= STARTF_USESTDHANDLES;
  startup.hStdInput = handed.handles[0];
  startup.hStdOutput = handed.handles[1];
  startup.hStdError = handed.handles[2];
}

void close_copies(const HandedHandles& handed) {
  for (HANDLE copy : handed.copies) {
    if (copy != nullptr) CloseHandle(copy);
  }
}

}  // namespace

SpawnResult start_program_and_wait(const char* path, const CommandArguments& arguments) {
  char* command_line = joined_command_line(arguments);
  if (command_line == nullptr) return {SpawnFailure::Other, 0};

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  HandedHandles handed;
  hand_over_standard_handles(startup, handed);
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);

  // No creation flags: it shares our console, if we have one.
  BOOL created = CreateProcessA(path, command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  DWORD error = created ? ERROR_SUCCESS : GetLastError();
  close_copies(handed);
  release_memory(command_line);
  if (!created) return {win32::spawn_failure_of(error), 0};

  DWORD exit_code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &exit_code)) {
    exit_code = static_cast<DWORD>(-1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {SpawnFailure::None, static_cast<std::int32_t>(exit_code)};
}

}  // namespace platform
