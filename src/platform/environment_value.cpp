#include "platform/environment_value.h"

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

enum class NameMatch { Exact, IgnoringCase };

// Names compare as Windows compares them: ASCII letters without regard to
// case, every other byte as it is, whatever the locale.
char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of the "name=value" `entry` when its name is the `length` bytes
// of `name`; nullptr otherwise, and for an entry that holds no '='.
const char* value_if_named(const char* entry, const char* name, std::size_t length, NameMatch match) {
  if (entry[0] == '\0') return nullptr;
  const char* name_end = std::strchr(entry + 1, '=');
  if (name_end == nullptr || static_cast<std::size_t>(name_end - entry) != length) return nullptr;
  for (std::size_t i = 0; i < length; ++i) {
    bool same = match == NameMatch::Exact ? entry[i] == name[i] : folded(entry[i]) == folded(name[i]);
    if (!same) return nullptr;
  }
  return name_end + 1;
}

}  // namespace

const char* environment_value(const char* name) {
  std::size_t length = std::strlen(name);
  const char* first_folded = nullptr;
  std::size_t cursor = 0;
  while (const char* entry = next_environment_entry(cursor)) {
    if (const char* value = value_if_named(entry, name, length, NameMatch::Exact)) return value;
    if (first_folded == nullptr) first_folded = value_if_named(entry, name, length, NameMatch::IgnoringCase);
  }
  return first_folded;
}

}  // namespace platform
