// The text of a value being scanned.
#pragma once

#include <cstdint>

inline constexpr std::int32_t value_text_capacity = 260;

// The characters of one value, at most 259 of them. Zeros that stand ahead
// of a number's first significant digit are kept only once, and what comes
// after the 259th character is dropped: by then the text's conversion is
// already decided, so a long text converts as it would whole.
class ValueText {
 public:
  void clear() { length_ = 0; }
  bool empty() const { return length_ == 0; }
  std::int32_t length() const { return length_; }
  const std::uint8_t* bytes() const { return bytes_; }

  // Adds `c` at the end, unless it is a redundant leading zero or the text
  // is full.
  void append(std::uint8_t c);

 private:
  bool is_redundant_zero(std::uint8_t c) const;

  std::uint8_t bytes_[value_text_capacity] = {};
  std::int32_t length_ = 0;
};
