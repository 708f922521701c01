#include "conio/parse_int_text.h"

#include <cstring>

namespace {

constexpr std::uint32_t int32_max = 2147483647u;
constexpr std::uint32_t uint32_max = 4294967295u;

// The value of a digit of any radix up to 36, or 36 for no digit.
std::uint32_t digit_value(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10u;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10u;
  return 36;
}

// Appends a decimal digit, failing past the positive 32-bit range.
bool add_decimal_digit(std::uint32_t& value, std::uint32_t digit) {
  if (value > int32_max / 10) return false;
  value = value * 10 + digit;
  return value <= int32_max;
}

// Appends a digit of `radix` (other than 10), failing past 32 unsigned bits.
bool add_radix_digit(std::uint32_t& value, std::uint32_t digit, std::uint32_t radix) {
  if (value > uint32_max / radix) return false;
  std::uint32_t shifted = value * radix;
  value = shifted + digit;
  return value >= shifted;
}

bool is_most_negative(const std::uint8_t* text, std::int32_t length) {
  static const char most_negative[] = "-2147483648";
  const std::int32_t size = sizeof most_negative - 1;
  if (length < size || std::memcmp(text, most_negative, size) != 0) return false;
  return length == size || text[size] == 0;
}

std::int32_t signed_result(std::uint32_t value, bool negative) {
  // Two's-complement reading of the 32-bit pattern, negated in unsigned arithmetic.
  std::uint32_t pattern = negative ? 0u - value : value;
  return static_cast<std::int32_t>(pattern);
}

IntTextResult parse_radix_digits(const std::uint8_t* text, std::int32_t length, std::uint32_t radix, bool negative) {
  if (radix == 0) radix = 16;
  if (radix < 2 || radix > 36) return {0, IntTextStatus::BadRadix};
  std::uint32_t value = 0;
  for (std::int32_t i = 0; i < length && text[i] != 0; ++i) {
    if (text[i] == '#') return {0, IntTextStatus::MultipleRadix};
    std::uint32_t digit = digit_value(text[i]);
    if (digit >= radix) return {0, IntTextStatus::BadDigit};
    bool fits = radix == 10 ? add_decimal_digit(value, digit) : add_radix_digit(value, digit, radix);
    if (!fits) return {0, IntTextStatus::Overflow};
  }
  return {signed_result(value, negative), IntTextStatus::Ok};
}

}  // namespace

IntTextResult parse_int_text(const std::uint8_t* text, std::int32_t length) {
  if (is_most_negative(text, length)) return {-2147483647 - 1, IntTextStatus::Ok};
  std::int32_t i = 0;
  bool negative = false;
  if (length > 0 && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  std::uint32_t value = 0;
  for (; i < length; ++i) {
    std::uint8_t c = text[i];
    if (c == 0 || c == ctrl_z) break;
    if (c == '#') return parse_radix_digits(text + i + 1, length - i - 1, value, negative);
    if (c < '0' || c > '9') return {0, IntTextStatus::BadDigit};
    if (!add_decimal_digit(value, c - '0')) return {0, IntTextStatus::Overflow};
  }
  return {signed_result(value, negative), IntTextStatus::Ok};
}
