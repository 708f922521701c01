#include "runtime/run_shell_command.h"

#include <cstring>

#include "platform/environment_value.h"
#include "runtime/path_buffer.h"
#include "runtime/process_state.h"

namespace {

using platform::SpawnFailure;
using platform::SpawnResult;

const platform::SpawnResult not_found = {SpawnFailure::NotFound, 0};

// The paths put together while the interpreter is looked for: the one that
// spawn_and_wait completes, and the PATH search's candidate that it is given.
// Static, as each is too big for the stack; the program has one thread and
// looks for one command at a time.
PathBuffer resolved_path;
PathBuffer candidate_path;

bool holds_separator(const char* name) {
  return std::strpbrk(name, platform::shell_conventions().path_separators) != nullptr;
}

// The file-name part of a path: what follows its last separator.
const char* file_name_part(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != 0; ++c) {
    if (std::strchr(platform::shell_conventions().path_separators, *c) != nullptr) name = c + 1;
  }
  return name;
}

// Completes `path` to an existing file; false when there is none.
bool resolve_existing_file(PathBuffer& path) {
  const platform::ShellConventions& shell = platform::shell_conventions();
  if (path.too_long()) return false;
  if (std::strchr(file_name_part(path.c_str()), '.') != nullptr || shell.extension_count == 0) {
    return platform::file_exists(path.c_str());
  }
  std::size_t stem = path.length();
  for (std::size_t i = 0; i < shell.extension_count; ++i) {
    path.truncate(stem);
    path.append(shell.extensions[i]);
    if (!path.too_long() && platform::file_exists(path.c_str())) return true;
  }
  return false;
}

bool ends_in_any(const char* text, std::size_t length, const char* chars) {
  return length > 0 && std::strchr(chars, text[length - 1]) != nullptr;
}

}  // namespace

SpawnResult spawn_and_wait(const char* path, const platform::CommandArguments& arguments) {
  resolved_path.start(platform::shell_conventions().longest_path);
  if (!holds_separator(path)) resolved_path.append(platform::shell_conventions().relative_prefix);
  resolved_path.append(path);
  if (!resolve_existing_file(resolved_path)) return not_found;
  return platform::start_program_and_wait(resolved_path.c_str(), arguments);
}

SpawnResult search_path_and_spawn(const char* name, const platform::CommandArguments& arguments) {
  SpawnResult result = spawn_and_wait(name, arguments);
  if (result.failure != SpawnFailure::NotFound || holds_separator(name)) return result;
  const char* search_list = platform::environment_value("PATH");
  if (search_list == nullptr) return result;
  const platform::ShellConventions& shell = platform::shell_conventions();
  for (const char* start = search_list;; ++start) {
    const char* end = std::strchr(start, shell.search_list_separator);
    std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
    candidate_path.start(shell.longest_path);
    // An empty directory is the current one.
    if (length > 0) {
      candidate_path.append(start, length);
      if (!ends_in_any(start, length, shell.directory_end_chars)) candidate_path.append(&shell.directory_joiner, 1);
    }
    candidate_path.append(name);
    result = candidate_path.too_long() ? not_found : spawn_and_wait(candidate_path.c_str(), arguments);
    if (result.failure != SpawnFailure::NotFound || end == nullptr) return result;
    start = end;
  }
}

SpawnResult run_shell_command(const char* command_text) {
  const char* switch_text = platform::shell_conventions().switch_text;
  if (const char* comspec = platform::environment_value("COMSPEC")) {
    SpawnResult result = spawn_and_wait(comspec, {comspec, switch_text, command_text});
    if (result.failure != SpawnFailure::NotFound && result.failure != SpawnFailure::AccessDenied) return result;
  }
  const platform::ShellConventions& shell = platform::shell_conventions();
  const char* name = os_is_nt_family ? shell.nt_interpreter : shell.other_interpreter;
  return search_path_and_spawn(name, {name, switch_text, command_text});
}
