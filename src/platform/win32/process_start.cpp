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

}  // namespace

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
