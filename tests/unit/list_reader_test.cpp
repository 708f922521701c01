// List-directed input of one integer element: the scan of values, separators,
// null values, repeat counts and radix forms, on a console and redirected.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "conio/console_unit.h"
#include "conio/list_reader.h"
#include "program_fixture.h"
#include "unit_support.h"

namespace {

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t sentinel = 777;  // what the element holds before the statement

const std::map<std::string, std::string> messages = {
    {"6100", "INTEGER overflow on input"},
    {"6101", "invalid INTEGER"},
    {"6302", "multiple radix specifiers"},
    {"6303", "illegal radix specifier"},
    {"6407", "terminal buffer overflow"},
    {"6501", "end of file encountered"},
    {"6502", "positive integer expected in repeat field"},
    {"6503", "multiple repeat field"},
    {"6504", "invalid number in input"},
};

enum class Mode { Both, RedirectedOnly };

struct ScanCase {
  std::vector<std::string> lines;  // one element's input; a line "99" follows
  std::string error;               // the error number, or empty
  std::int32_t value;              // the element after the statement
  std::size_t console_reads;       // lines the statement takes on a console
  Mode mode;
};

ScanCase gives(std::vector<std::string> lines, std::int32_t value, std::size_t reads = 1) {
  return {std::move(lines), "", value, reads, Mode::Both};
}
ScanCase fails(std::vector<std::string> lines, const std::string& error, std::size_t reads = 1) {
  return {std::move(lines), error, 0, reads, Mode::Both};
}
ScanCase redirected(ScanCase c) {
  c.mode = Mode::RedirectedOnly;
  return c;
}

const std::string ones_32(32, '1');
const std::string hundred_ones(100, '1');

const ScanCase scan_cases[] = {
    gives({"5"}, 5),
    gives({"   -17  \t "}, -17),
    gives({"\t+0042"}, 42),
    gives({"2147483647"}, 2147483647),
    fails({"2147483648"}, "6100"),
    fails({"99999999999"}, "6100"),
    gives({"-2147483648"}, int32_min),
    fails({"-2147483649"}, "6100"),
    fails({"-02147483648"}, "6100"),
    gives({"16#80000000"}, int32_min),
    gives({"12 34"}, 12),
    gives({"12,34"}, 12),
    gives({"7/"}, 7),
    gives({"12\r34"}, 12),
    gives({"", " \t ", "5"}, 5, 3),
    gives({","}, sentinel),
    gives({",5"}, sentinel),
    gives({"  , 5"}, sentinel),
    gives({"/"}, sentinel),
    gives({"/5"}, sentinel),
    gives({"3*5"}, 5),
    gives({"3*"}, sentinel),
    gives({"3* 9"}, sentinel),
    gives({"1* 9"}, 9),
    gives({"1*", "9"}, 9, 2),
    gives({"2*,"}, sentinel),
    gives({"2*/"}, sentinel),
    fails({"0*5"}, "6502"),
    fails({"-2*5"}, "6502"),
    fails({"*5"}, "6502"),
    fails({"2*3*4"}, "6503"),
    fails({"x*5"}, "6101"),
    fails({"1.5"}, "6101"),
    fails({"1e3"}, "6101"),
    fails({"abc"}, "6101"),
    fails({"5-3"}, "6101"),
    fails({"12)"}, "6101"),
    gives({"-"}, 0),
    gives({"+"}, 0),
    gives({"16#FF"}, 255),
    gives({"#ff"}, 255),
    gives({"2#1010"}, 10),
    gives({"-8#17"}, -15),
    gives({"16#FFFFFFFF"}, -1),
    gives({"2#" + ones_32}, -1),
    fails({"2#" + ones_32 + "1"}, "6100"),
    fails({"16#100000000"}, "6100"),
    fails({"1#0"}, "6303"),
    fails({"37#1"}, "6303"),
    fails({"16#1#2"}, "6302"),
    fails({"16#G"}, "6101"),
    fails({"'5'"}, "6504"),
    fails({"\"5\""}, "6504"),
    fails({"(5)"}, "6504"),
    fails({"( 5 , 6 )"}, "6504"),
    gives({"''"}, sentinel),
    gives({"\"\""}, sentinel),
    gives({"()"}, sentinel),
    gives({"12\x1a"
           "34"},
          12),
    // An unclosed parenthesis reads on, over empty lines, to its closing one.
    fails({"(5", "", "  6 )"}, "6504", 3),
    // The record after an open quote loses its first byte: the apostrophe
    // that starts it does not close the value, the second one does.
    gives({"'", "''"}, sentinel, 2),
    // Value texts longer than the 259 bytes kept.
    fails({"(" + hundred_ones, hundred_ones, hundred_ones + ")"}, "6504", 3),
    redirected(gives({std::string(300, '0') + "5"}, 5)),
    redirected(gives({"-" + std::string(300, '0') + "5"}, -5)),
    redirected(gives({"16#" + std::string(300, '0') + "FF"}, 255)),
    redirected(fails({std::string(300, '9')}, "6100")),
    redirected(gives({std::string(200, ' ') + "42"}, 42)),
};

std::string describe(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) {
    shown += "[";
    for (unsigned char c : line)
      shown += c < 0x20 ? std::string{'^', static_cast<char>(c + 64)} : std::string(1, static_cast<char>(c));
    shown += "]";
  }
  return shown.size() > 120 ? shown.substr(0, 120) + "..." : shown;
}

// Runs each case afresh over `lines` and then a line "99", which shows where
// the next statement would start.
class ListReaderTest : public ProgramTest {
 protected:
  void start_with_lines(std::vector<std::string> lines, bool console) {
    restart();
    set_devices(console, console);
    lines.push_back("99");
    unit::queue_lines(lines, console);
    create_console_units();
  }
};

TEST_F(ListReaderTest, OneElementFromEachInput) {
  for (bool console : {true, false}) {
    for (const ScanCase& c : scan_cases) {
      if (console && c.mode == Mode::RedirectedOnly) continue;
      SCOPED_TRACE(describe(c.lines) + (console ? " on a console" : " redirected"));
      start_with_lines(c.lines, console);

      std::int32_t element = sentinel;
      if (!c.error.empty()) {
        EXPECT_EQ(status_of([&element] { read_integer_statement(element); }), 1);
        EXPECT_EQ(err(), unit::read_report(c.error, messages.at(c.error)));
        if (console) {
          EXPECT_EQ(fake::state().read_capacities.size(), c.console_reads);
        }
        continue;
      }
      read_integer_statement(element);
      EXPECT_EQ(element, c.value);
      if (console) {
        EXPECT_EQ(fake::state().read_capacities.size(), c.console_reads);
      }
      // The next statement starts on the line after the one that ended this one.
      std::int32_t next = sentinel;
      read_integer_statement(next);
      EXPECT_EQ(next, 99);
      EXPECT_EQ(err(), "");
    }
  }
}

}  // namespace

namespace {

// Several items in one statement: the state kept from one value to the next
// (separators, repeat counts, a slash that ends the list).
struct ItemsCase {
  std::vector<std::string> lines;
  std::vector<std::int32_t> items;  // after the statement; each starts at the sentinel
};

const ItemsCase items_cases[] = {
    {{"5 ,6"}, {5, 6}},
    {{"5 , ,6"}, {5, sentinel, 6}},
    {{"5,,6"}, {5, sentinel, 6}},
    {{"5 6,7"}, {5, 6, 7}},
    {{"3*7 8"}, {7, 7, 7, 8}},
    {{"2*,9"}, {sentinel, sentinel, 9}},
    {{"2* 9"}, {sentinel, sentinel, 9}},
    {{"5/ 6"}, {5, sentinel, sentinel}},
    {{"1", "2 3"}, {1, 2, 3}},
    {{"'' 4"}, {sentinel, 4}},
    {{"''/ 6"}, {sentinel, sentinel}},
};

TEST_F(ListReaderTest, SeveralItemsInOneStatement) {
  for (bool console : {true, false}) {
    for (const ItemsCase& c : items_cases) {
      SCOPED_TRACE(describe(c.lines) + (console ? " on a console" : " redirected"));
      start_with_lines(c.lines, console);
      ListReader reader(select_console_unit(Direction::Input));
      reader.begin_statement();
      std::vector<std::int32_t> items(c.items.size(), sentinel);
      for (std::int32_t& item : items) reader.read_int32(item);
      reader.end_statement();
      EXPECT_EQ(items, c.items);
      std::int32_t next = sentinel;
      read_integer_statement(next);
      EXPECT_EQ(next, 99);
    }
  }
}

}  // namespace
