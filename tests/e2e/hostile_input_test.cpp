// Hostile input for element (1,1): zero bytes and bytes of 0x80 and above in
// and around values, huge lines, a million empty lines, value texts longer
// than the value buffer, unterminated quotes and parentheses, and CR alone as
// a line end. Every case has one defined result, checked exactly, and a second
// run of the same input gives the same bytes and status.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "value_syntax.h"

namespace matris_e2e {
namespace {

struct HostileCase {
  const char* name;
  std::string lines;                  // the bytes given for element (1,1), line ends included
  std::optional<std::int64_t> value;  // what A(1,1) receives; nullopt: the run ends with `report`
  std::string report;
  // On the shared console unit: the error came after the element's first
  // record was finished, which ended the line (no CR LF owed at the end).
  bool record_finished = false;
  bool input_ends = false;  // nothing follows `lines`: the input ends there
  Where where = Where::Both;
};

using matris_test::PrintTo;

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string all_high_bytes() {
  std::string s;
  for (int b = 0x80; b <= 0xFF; ++b) s += static_cast<char>(b);
  return s;
}

const std::string kNul(1, '\0');
const std::string kHundredFives(100, '5');
const std::string kHundredXs(100, 'x');

const std::vector<HostileCase> kCases = {
    // A zero byte ends the number's text; what follows it is ignored.
    {"ZeroByteEndsNumber", "12" + kNul + "34\n", 12, ""},
    {"ZeroByteAheadOfDigits", kNul + "7\n", 0, ""},
    {"ZeroByteEndsRadixDigits", "16#F" + kNul + "F\n", 15, ""},
    // Behind the separator the rest of the line is dropped, whatever it holds.
    {"ZeroAndHighBytesAfterValue", "5 " + bytes({0x80, 0xFF, 0}) + "\n", 5, ""},
    // A byte of 0x80 or above is no digit and no separator.
    {"HighByteInsideValue", "5" + bytes({0x80}) + "6\n", std::nullopt, read_error(6101), true},
    {"HighByteAheadOfValue", bytes({0xA0}) + "5\n", std::nullopt, read_error(6101), true},
    {"HighByteAsRadixDigit", "16#" + bytes({0xFF}) + "\n", std::nullopt, read_error(6101), true},
    {"HighByteInRepeatCount", bytes({0xFF}) + "*5\n", std::nullopt, read_error(6101), false},
    {"EveryHighByte", all_high_bytes() + "\n", std::nullopt, read_error(6101), true},
    {"ControlByteInsideValue", "12" + bytes({0x04}) + "\n", std::nullopt, read_error(6101), true},
    // A value longer than the 259 bytes the value buffer keeps: redundant
    // leading zeros are kept once, so the number converts as written.
    {"ThreeHundredZerosThenFive", std::string(300, '0') + "5\n", 5, "", false, false, Where::RedirectedOnly},
    {"ThreeHundredNines", std::string(300, '9') + "\n", std::nullopt, read_error(6100), true, false,
     Where::RedirectedOnly},
    {"OneThenThreeHundredZeros", "1" + std::string(300, '0') + "\n", std::nullopt, read_error(6100), true, false,
     Where::RedirectedOnly},
    {"SignThenThreeHundredZeros", "-" + std::string(300, '0') + "7\n", -7, "", false, false, Where::RedirectedOnly},
    {"RadixThenThreeHundredZeros", "16#" + std::string(300, '0') + "FF\n", 255, "", false, false,
     Where::RedirectedOnly},
    // A console line of 131 characters or more overflows the terminal buffer.
    {"ThreeHundredZerosThenFive", std::string(300, '0') + "5\n", std::nullopt, read_error(6407), false, false,
     Where::ConsoleOnly},
    {"LineOf4000Digits", std::string(4000, '1') + "\n", std::nullopt, read_error(6407), false, false,
     Where::ConsoleOnly},
    // Parenthesised and quoted values run across records and are rejected.
    {"ParenthesisedAcrossRecords", "(" + kHundredFives + "\n" + kHundredFives + "\n" + kHundredFives + ")\n",
     std::nullopt, read_error(6504), true},
    {"QuotedAcrossRecords", "'" + kHundredXs + "\n" + kHundredXs + "\nx'\n", std::nullopt, read_error(6504), true},
    {"QuotedLongerThanTheBuffer", "'" + std::string(300, 'x') + "'\n", std::nullopt, read_error(6504), false, false,
     Where::RedirectedOnly},
    // Still open when the input ends. A quoted value that goes on into the
    // next record loses that record's first byte: a quote there closes nothing.
    {"QuoteFirstOnNextRecordDoesNotClose", "'5\n'\n", std::nullopt, read_error(6501), true, true},
    {"UnterminatedQuote", "'abc\n", std::nullopt, read_error(6501), true, true},
    {"UnterminatedParenthesis", "(5\n", std::nullopt, read_error(6501), true, true},
    {"UnterminatedQuoteWithoutLineEnd", "'abc", std::nullopt, read_error(6501), true, true, Where::RedirectedOnly},
    {"UnterminatedParenthesisAcrossRecords", "(1\n2\n\n3\n", std::nullopt, read_error(6501), true, true},
    // Huge redirected input: read in pieces of one record buffer each.
    {"TenMegabyteLine", std::string(5'000'000, ' ') + "12345 " + std::string(5'000'000, 'x') + "\n", 12345, "", false,
     false, Where::RedirectedOnly},
    {"MillionEmptyLinesBeforeValue", std::string(1'000'000, '\n') + "5\n", 5, "", false, false, Where::RedirectedOnly},
};

std::vector<HostileCase> cases_for(Where excluded) {
  std::vector<HostileCase> out;
  for (const auto& c : kCases) {
    if (c.where != excluded) out.push_back(c);
  }
  return out;
}

// Runs the request twice: the first result is checked, the second must be
// the same in every byte and in its status.
void check_twice(const RunRequest& req, int code, const std::string& out, const std::string& err) {
  RunResult first = run_matris(req);
  expect_run(first, code, out, err);
  expect_run(run_matris(req), code, first.out, first.err);
}

class Hostile : public ::testing::TestWithParam<HostileCase> {
 protected:
  void check(StdinKind in) {
    const HostileCase& c = GetParam();
    const bool console = in == StdinKind::Terminal;
    std::string input = console ? for_terminal(c.lines) : c.lines;
    if (c.input_ends) {
      // Ctrl+D on an empty line ends a terminal's input.
      if (console) input += "\x04";
    } else {
      input += kInputAfterFirstElement;
    }
    const RunRequest req = request(in, console ? StdoutKind::Terminal : StdoutKind::Pipe, input_of(input));
    if (c.value) {
      check_twice(req, 0, probe_transcript(*c.value), "");
      return;
    }
    // The input statement ended the prompt's line (console) or the output
    // unit keeps it open (redirected); termination owes a line end then.
    const bool line_end_owed = !console || !c.record_finished;
    check_twice(req, 1, kUpToFirstPrompt + "\r\n" + (console && line_end_owed ? "\r\n" : ""), c.report);
  }
};

class ConsoleHostileInput : public Hostile {};
class RedirectedHostileInput : public Hostile {};

TEST_P(ConsoleHostileInput, DefinedResult) { check(StdinKind::Terminal); }
TEST_P(RedirectedHostileInput, DefinedResult) { check(StdinKind::File); }

INSTANTIATE_TEST_SUITE_P(Console, ConsoleHostileInput, ::testing::ValuesIn(cases_for(Where::RedirectedOnly)),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Redirected, RedirectedHostileInput, ::testing::ValuesIn(cases_for(Where::ConsoleOnly)),
                         case_name);

// Ctrl+D after characters hands the line over without a line end; the record
// still ends there, and the next element is read from the next line.
TEST(ConsoleHostileInputKeys, CharactersThenCtrlD) {
  RunRequest req;
  req.in = StdinKind::Terminal;
  req.out = StdoutKind::Terminal;
  req.input = input_of("12\x04" + kInputAfterFirstElement);
  check_twice(req, 0, probe_transcript(12), "");
}

// CR alone ends a value, but a redirected record runs to the next LF: with no
// LF in the file the first record is the whole file, which the last read ends
// with an LF of its own, and the second element meets the end of the input.
TEST(RedirectedHostileInputLineEnds, CarriageReturnsWithoutLineFeeds) {
  for (StdinKind in : {StdinKind::File, StdinKind::Pipe}) {
    SCOPED_TRACE(stdin_name(in));
    RunRequest req;
    req.in = in;
    req.out = StdoutKind::Pipe;
    req.input = input_of("1\r2\r3\r4\r5\r6\r7\r8\r\r");
    check_twice(req, 1, kUpToFirstPrompt + "\r\n" + prompt(1, 2) + "\r\n", read_error(6501));
  }
}

// The values end at their CR; each record is skipped through its LF.
TEST(RedirectedHostileInputLineEnds, CarriageReturnsBeforeEachLineFeed) {
  RunRequest req;
  req.in = StdinKind::File;
  req.out = StdoutKind::Pipe;
  req.input = input_of("9\r1\n2\r\n3\r4\n4\r\n1\r\r\n0\r\n0\r\n1\r\n\r\n");
  check_twice(req, 0, probe_transcript(9), "");
}

}  // namespace
}  // namespace matris_e2e
