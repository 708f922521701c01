// The two sets of shell conventions the back ends return: in the style of a
// POSIX system and in that of Windows.
#pragma once

#include <iterator>

#include "platform/platform.h"

namespace platform {

// "/bin/sh -c", names taken as they are, PATH split at colons.
inline constexpr ShellConventions posix_shell_conventions = {
    "/bin/sh", "/bin/sh", "-c", "/", "./", nullptr, 0, ':', '/', "/",
    4095,  // PATH_MAX of Linux, less the terminating zero byte
};

inline constexpr const char* windows_extensions[] = {".com", ".exe", ".bat", ".cmd"};

// "cmd.exe /c" ("command.com" off the NT family), the extensions of a
// program tried in order, PATH split at semicolons.
inline constexpr ShellConventions windows_shell_conventions = {
    "cmd.exe",
    "command.com",
    "/c",
    "\\/:",
    ".\\",
    windows_extensions,
    std::size(windows_extensions),
    ';',
    '\\',
    "\\/",
    // The longest path a call of Windows takes; GetFileAttributesA itself
    // refuses a path beyond MAX_PATH unless the system lifts that limit.
    32767,
};

}  // namespace platform
