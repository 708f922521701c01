#include "printable.h"

namespace matris_test {

std::string printable(const std::string& bytes, std::size_t limit) {
  static const char hex[] = "0123456789ABCDEF";
  std::string shown = "\"";
  const std::size_t kept = bytes.size() < limit ? bytes.size() : limit;
  for (std::size_t i = 0; i < kept; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      shown.push_back(static_cast<char>(c));
    } else {
      shown += "\\x";
      shown.push_back(hex[c >> 4]);
      shown.push_back(hex[c & 15]);
    }
  }
  shown += "\"";
  if (kept < bytes.size()) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

}  // namespace matris_test
