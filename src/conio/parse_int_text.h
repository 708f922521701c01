// The integer syntax of list-directed input.
#pragma once

#include <cstdint>

// Ctrl+Z, the console's end-of-file character: it also ends the decimal part
// of a value's text.
inline constexpr std::uint8_t ctrl_z = 0x1A;

enum class IntTextStatus { Ok, Overflow, BadDigit, MultipleRadix, BadRadix };

struct IntTextResult {
  std::int32_t value;
  IntTextStatus status;
};

// Converts `length` bytes of `text`: an optional sign, decimal digits, and
// optionally a radix mark '#' followed by digits of that radix (2 to 36, an
// empty radix meaning 16). A zero byte ends the text; in the decimal part so
// does Ctrl+Z. An empty text gives 0.
IntTextResult parse_int_text(const std::uint8_t* text, std::int32_t length);
