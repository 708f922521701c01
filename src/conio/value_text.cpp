#include "conio/value_text.h"

bool ValueText::is_redundant_zero(std::uint8_t c) const {
  if (c != '0' || length_ == 0 || bytes_[length_ - 1] != '0') return false;
  // The zero before is a leading one when nothing but a sign or a radix mark precedes it.
  if (length_ == 1) return true;
  std::uint8_t before = bytes_[length_ - 2];
  return before == '#' || (length_ == 2 && (before == '+' || before == '-'));
}

void ValueText::append(std::uint8_t c) {
  if (length_ >= value_text_capacity - 1 || is_redundant_zero(c)) return;
  bytes_[length_++] = c;
}
