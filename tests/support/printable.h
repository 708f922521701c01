// Bytes as they show in a failure message.
#pragma once

#include <cstddef>
#include <string>

namespace matris_test {

// `bytes` in double quotes: printable ASCII as it is, every other byte (and
// the quote and backslash) as \xHH. Past `limit` bytes the rest is cut and
// counted.
std::string printable(const std::string& bytes, std::size_t limit = std::string::npos);

}  // namespace matris_test
