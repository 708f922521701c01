// The integer syntax of list-directed input, used for values and for repeat
// counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "conio/parse_int_text.h"
#include "printable.h"

namespace {

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

struct ParseCase {
  std::string text;  // may hold zero bytes: its whole length is passed
  IntTextStatus status;
  std::int32_t value;  // checked when the status is Ok
};

const std::string ones_32(32, '1');

const ParseCase parse_cases[] = {
    // Decimal values and their limits.
    {"5", IntTextStatus::Ok, 5},
    {"+0042", IntTextStatus::Ok, 42},
    {"-17", IntTextStatus::Ok, -17},
    {"2147483647", IntTextStatus::Ok, 2147483647},
    {"0000000000002147483647", IntTextStatus::Ok, 2147483647},
    {"2147483648", IntTextStatus::Overflow, 0},
    {"21474836470", IntTextStatus::Overflow, 0},
    {"-2147483647", IntTextStatus::Ok, -2147483647},
    {"-2147483648", IntTextStatus::Ok, int32_min},
    {std::string("-2147483648\0"
                 "99",
                 14),
     IntTextStatus::Ok, int32_min},
    {"-2147483649", IntTextStatus::Overflow, 0},
    {"-02147483648", IntTextStatus::Overflow, 0},
    {"+2147483648", IntTextStatus::Overflow, 0},
    {"10#2147483647", IntTextStatus::Ok, 2147483647},
    {"10#2147483648", IntTextStatus::Overflow, 0},
    {"-10#2147483648", IntTextStatus::Overflow, 0},
    // Sign alone, empty text (an empty repeat count).
    {"-", IntTextStatus::Ok, 0},
    {"+", IntTextStatus::Ok, 0},
    {"", IntTextStatus::Ok, 0},
    // Characters not allowed in the decimal part.
    {"1.5", IntTextStatus::BadDigit, 0},
    {"1e3", IntTextStatus::BadDigit, 0},
    {"abc", IntTextStatus::BadDigit, 0},
    {"5-3", IntTextStatus::BadDigit, 0},
    {"+-5", IntTextStatus::BadDigit, 0},
    {"12)", IntTextStatus::BadDigit, 0},
    {"x", IntTextStatus::BadDigit, 0},
    {"\x80", IntTextStatus::BadDigit, 0},
    {"1\xff", IntTextStatus::BadDigit, 0},
    // A zero byte ends the text; Ctrl+Z ends the decimal part.
    {std::string("12\0"
                 "x",
                 4),
     IntTextStatus::Ok, 12},
    {std::string("\0"
                 "7",
                 2),
     IntTextStatus::Ok, 0},
    {"12\x1a"
     "34",
     IntTextStatus::Ok, 12},
    {"12\x1a"
     "x#y",
     IntTextStatus::Ok, 12},
    {"-\x1a"
     "5",
     IntTextStatus::Ok, 0},
    // Radix forms.
    {"16#FF", IntTextStatus::Ok, 255},
    {"16#ff", IntTextStatus::Ok, 255},
    {"#ff", IntTextStatus::Ok, 255},
    {"0#10", IntTextStatus::Ok, 16},
    {"2#1010", IntTextStatus::Ok, 10},
    {"-8#17", IntTextStatus::Ok, -15},
    {"36#Zz", IntTextStatus::Ok, 35 * 36 + 35},
    {"16#", IntTextStatus::Ok, 0},
    {"16#80000000", IntTextStatus::Ok, int32_min},
    {"-16#80000000", IntTextStatus::Ok, int32_min},
    {"16#FFFFFFFF", IntTextStatus::Ok, -1},
    {"-16#FFFFFFFF", IntTextStatus::Ok, 1},
    {"16#100000000", IntTextStatus::Overflow, 0},
    {"2#" + ones_32, IntTextStatus::Ok, -1},
    {"2#" + ones_32 + "1", IntTextStatus::Overflow, 0},
    {"2#0" + ones_32, IntTextStatus::Ok, -1},
    {"36#1Z141Z3", IntTextStatus::Ok, -1},       // 4294967295
    {"36#1Z141Z4", IntTextStatus::Overflow, 0},  // wraps past 32 bits on the last digit
    {"36#1Z14200", IntTextStatus::Overflow, 0},  // too large to take another digit
    {std::string("16#F\0"
                 "F",
                 6),
     IntTextStatus::Ok, 15},
    // Bad radix and bad based digits.
    {"1#0", IntTextStatus::BadRadix, 0},
    {"37#1", IntTextStatus::BadRadix, 0},
    {"1#5", IntTextStatus::BadRadix, 0},
    {"16#1#2", IntTextStatus::MultipleRadix, 0},
    {"16#F#F", IntTextStatus::MultipleRadix, 0},
    {"16#G", IntTextStatus::BadDigit, 0},
    {"8#8", IntTextStatus::BadDigit, 0},
    {"10#-5", IntTextStatus::BadDigit, 0},
    {"16#1\x1a", IntTextStatus::BadDigit, 0},
    {"16#\xc1", IntTextStatus::BadDigit, 0},
};

TEST(ParseIntTextTest, ConvertsOrRejectsEachText) {
  for (const ParseCase& c : parse_cases) {
    SCOPED_TRACE("text " + matris_test::printable(c.text));
    IntTextResult result =
        parse_int_text(reinterpret_cast<const std::uint8_t*>(c.text.data()), static_cast<std::int32_t>(c.text.size()));
    EXPECT_EQ(result.status, c.status);
    if (c.status == IntTextStatus::Ok) {
      EXPECT_EQ(result.value, c.value);
    }
  }
}

}  // namespace
