#include "value_syntax.h"

#include <limits>
#include <utility>

namespace matris_test {

namespace {

using Lines = std::vector<std::string>;

ValueCase gives(const char* name, Lines lines, std::int32_t value, Where where = Where::Both) {
  return {name, std::move(lines), value, 0, Record::Finished, where};
}
ValueCase null(const char* name, Lines lines) { return {name, std::move(lines), std::nullopt, 0, Record::Finished}; }
ValueCase fails(const char* name, Lines lines, int error, Record record, Where where = Where::Both) {
  return {name, std::move(lines), std::nullopt, error, record, where};
}

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr Record finished = Record::Finished;
constexpr Record open = Record::Open;
constexpr Where redirected = Where::RedirectedOnly;

std::vector<ValueCase> all_cases() {
  const std::string hundred_ones(100, '1');
  const std::string zeros(300, '0');
  return {
      gives("Plain", {"5"}, 5),
      gives("BlanksAround", {"   -17   "}, -17),
      gives("TabsAround", {"\t-17\t"}, -17),
      gives("BlanksAndTabAround", {"   -17  \t "}, -17),
      gives("PlusAndLeadingZeros", {"+0042"}, 42),
      gives("TabThenPlusAndLeadingZeros", {"\t+0042"}, 42),
      gives("Largest", {"2147483647"}, 2147483647),
      fails("Overflow", {"2147483648"}, 6100, finished),
      fails("OverflowManyDigits", {"99999999999"}, 6100, finished),
      gives("Smallest", {"-2147483648"}, int32_min),
      fails("OverflowBelowSmallest", {"-2147483649"}, 6100, finished),
      fails("OverflowWithLeadingZero", {"-02147483648"}, 6100, finished),
      gives("SmallestAsHexPattern", {"16#80000000"}, int32_min),
      // Separators end a value; the rest of the line is dropped.
      gives("RestOfLineDroppedAfterBlank", {"12 34"}, 12),
      gives("RestOfLineDroppedAfterComma", {"12,34"}, 12),
      gives("SlashEndsValue", {"7/"}, 7),
      gives("CarriageReturnEndsLine", {"12\r34"}, 12),
      gives("CarriageReturnLineEnd", {"5\r"}, 5),
      gives("EmptyLineSkipped", {"", "5"}, 5),
      gives("BlankLineSkipped", {" \t ", "5"}, 5),
      gives("EmptyAndBlankLinesSkipped", {"", " \t ", "5"}, 5),
      gives("LongestConsoleLine", {std::string(125, ' ') + "12345"}, 12345),
      gives("ValueStraddlesTwoReads", {std::string(129, ' ') + "12345"}, 12345, redirected),
      gives("TwoHundredBlanksThenValue", {std::string(200, ' ') + "42"}, 42, redirected),
      // Null values leave the element as it was.
      null("CommaIsNull", {","}),
      null("CommaThenValueIsNull", {",5"}),
      null("BlanksThenCommaIsNull", {"  , 5"}),
      null("SlashIsNull", {"/"}),
      null("SlashThenValueIsNull", {"/5"}),
      // Repeat counts.
      gives("RepeatedValue", {"3*5"}, 5),
      null("RepeatCountAloneIsNull", {"3*"}),
      null("RepeatThenBlankIsNull", {"3* 9"}),
      gives("RepeatOneThenBlankTakesNext", {"1* 9"}, 9),
      gives("RepeatOneTakesNextLine", {"1*", "9"}, 9),
      null("RepeatThenCommaIsNull", {"2*,"}),
      null("RepeatThenSlashIsNull", {"2*/"}),
      fails("RepeatCountZero", {"0*5"}, 6502, open),
      fails("RepeatCountNegative", {"-2*5"}, 6502, open),
      fails("RepeatCountEmpty", {"*5"}, 6502, open),
      fails("SecondRepeatCount", {"2*3*4"}, 6503, open),
      fails("InvalidRepeatCount", {"x*5"}, 6101, open),
      // Texts that are no integer.
      fails("InvalidPoint", {"1.5"}, 6101, finished),
      fails("InvalidExponent", {"1e3"}, 6101, finished),
      fails("InvalidLetters", {"abc"}, 6101, finished),
      fails("InvalidEndedByBlank", {"abc 5"}, 6101, open),
      fails("InvalidSecondSign", {"5-3"}, 6101, finished),
      fails("StrayClosingParenthesis", {"12)"}, 6101, finished),
      gives("MinusAloneIsZero", {"-"}, 0),
      gives("PlusAloneIsZero", {"+"}, 0),
      // Radix forms.
      gives("Hex", {"16#FF"}, 255),
      gives("DefaultRadixLowerCase", {"#ff"}, 255),
      gives("Binary", {"2#1010"}, 10),
      gives("NegativeOctal", {"-8#17"}, -15),
      gives("AllOnesHex", {"16#FFFFFFFF"}, -1),
      gives("ThirtyTwoBinaryOnes", {"2#" + std::string(32, '1')}, -1),
      fails("OverflowThirtyThreeBinaryOnes", {"2#" + std::string(33, '1')}, 6100, finished),
      fails("OverflowHexNineDigits", {"16#100000000"}, 6100, finished),
      fails("RadixOne", {"1#0"}, 6303, finished),
      fails("RadixThirtySeven", {"37#1"}, 6303, finished),
      fails("SecondRadixMark", {"16#1#2"}, 6302, finished),
      fails("InvalidRadixDigit", {"16#G"}, 6101, finished),
      // Quoted and parenthesised values are no integer; empty ones are null.
      fails("Apostrophes", {"'5'"}, 6504, open),
      fails("QuotationMarks", {"\"5\""}, 6504, open),
      fails("Parentheses", {"(5)"}, 6504, open),
      fails("ParenthesesAroundTwoValues", {"( 5 , 6 )"}, 6504, open),
      null("EmptyQuotesIsNull", {"''"}),
      null("EmptyQuotationMarksIsNull", {"\"\""}),
      null("EmptyParenthesesIsNull", {"()"}),
      gives("CtrlZInsideEndsNumber",
            {"12\x1a"
             "34"},
            12),
      // A value across lines: the first line end already finished the
      // element's first record. An unclosed parenthesis reads on, over empty
      // lines, to its closing one.
      fails("ParenthesisAcrossLines", {"(5", "", "7)"}, 6504, finished),
      fails("ParenthesisAcrossLinesWithBlanks", {"(5", "", "  6 )"}, 6504, finished),
      // The record after an open quote loses its first byte: the apostrophe
      // that starts it does not close the value, the second one does.
      null("QuoteOnNextLineLosesItsFirstByte", {"'", "''"}),
      // Value texts longer than the 259 bytes kept.
      fails("ParenthesisedLongerThanTheBuffer", {"(" + hundred_ones, hundred_ones, hundred_ones + ")"}, 6504, finished),
      gives("ThreeHundredZerosThenFive", {zeros + "5"}, 5, redirected),
      gives("SignThenThreeHundredZeros", {"-" + zeros + "5"}, -5, redirected),
      gives("RadixThenThreeHundredZeros", {"16#" + zeros + "FF"}, 255, redirected),
      fails("ThreeHundredNines", {std::string(300, '9')}, 6100, finished, redirected),
  };
}

}  // namespace

const std::vector<ValueCase>& value_cases() {
  static const std::vector<ValueCase> cases = all_cases();
  return cases;
}

}  // namespace matris_test
