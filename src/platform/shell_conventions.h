// The two sets of shell conventions the back ends return: in the style of a
// POSIX system and in that of Windows. The longest path is the back end's
// own, given by each back end that takes a set.
#pragma once

#include <cstddef>
#include <iterator>

#include "platform/platform.h"

namespace platform {

// The interpreter of a POSIX system, whatever its family.
inline constexpr const char* posix_interpreter = "/bin/sh";

// "/bin/sh -c", names taken as they are, PATH split at colons.
constexpr ShellConventions posix_shell_conventions(std::size_t longest_path) {
  return {.nt_interpreter = posix_interpreter,
          .other_interpreter = posix_interpreter,
          .switch_text = "-c",
          .path_separators = "/",
          .relative_prefix = "./",
          .extensions = nullptr,
          .extension_count = 0,
          .search_list_separator = ':',
          .directory_joiner = '/',
          .directory_end_chars = "/",
          .longest_path = longest_path};
}

inline constexpr const char* windows_extensions[] = {".com", ".exe", ".bat", ".cmd"};

// "cmd.exe /c" ("command.com" off the NT family), the extensions of a
// program tried in order, PATH split at semicolons.
constexpr ShellConventions windows_shell_conventions(std::size_t longest_path) {
  return {.nt_interpreter = "cmd.exe",
          .other_interpreter = "command.com",
          .switch_text = "/c",
          .path_separators = "\\/:",
          .relative_prefix = ".\\",
          .extensions = windows_extensions,
          .extension_count = std::size(windows_extensions),
          .search_list_separator = ';',
          .directory_joiner = '\\',
          .directory_end_chars = "\\/",
          .longest_path = longest_path};
}

}  // namespace platform
