// Environment variables by name, looked up in the entries that the back end
// supplies (platform::next_environment_entry).
#pragma once

namespace platform {

// The value of the environment variable `name`, or nullptr when it is not
// set. An entry of exactly that name is preferred; otherwise the first whose
// name differs from it only in the case of ASCII letters is taken. An entry's
// name ends at its first '=' after the first byte, so an empty name matches
// nothing, and only a name that begins with '=' matches the entries whose
// names do (the per-drive directories of Windows).
const char* environment_value(const char* name);

}  // namespace platform
