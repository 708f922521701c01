// Layout of list-directed output statements: the records they make and the
// write requests that carry them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "conio/console_unit.h"
#include "conio/list_writer.h"
#include "program_fixture.h"
#include "runtime/io_statement_kind.h"
#include "unit_support.h"

namespace {

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();

struct Item {
  bool is_integer;
  std::int32_t value;
  std::string text;
  std::int32_t length;
};

Item integer(std::int32_t value) { return {true, value, {}, 0}; }
Item characters(const std::string& text) { return {false, 0, text, static_cast<std::int32_t>(text.size())}; }
Item characters(const std::string& text, std::int32_t length) { return {false, 0, text, length}; }

// `text` right-aligned in `width` columns.
std::string field(const std::string& text, std::size_t width) { return std::string(width - text.size(), ' ') + text; }

// `count` characters that show where an item was cut.
std::string pattern(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

void write_statement(const std::vector<Item>& items) {
  ListWriter writer;
  writer.begin();
  for (const Item& item : items) {
    if (item.is_integer) {
      writer.put_integer(item.value);
    } else {
      writer.put_characters(item.text.data(), item.length);
    }
  }
  writer.finish();
}

struct LayoutCase {
  const char* name;
  std::vector<Item> items;
  bool line_open;                     // an earlier record left the line open
  std::vector<std::string> requests;  // the write requests to standard output
};

const std::string prompt_1_2 = field("1", 11) + ".Satir, " + field("2", 11) + ".Sutun degerini giriniz:";

const LayoutCase layout_cases[] = {
    {"element prompt on an open line",
     {integer(1), characters(".Satir, "), integer(2), characters(".Sutun degerini giriniz:")},
     true,
     {"\r\n", prompt_1_2}},
    {"element prompt on a fresh line",
     {integer(1), characters(".Satir, "), integer(2), characters(".Sutun degerini giriniz:")},
     false,
     {prompt_1_2}},
    {"product row 19 22",
     {characters("["), integer(19), integer(22), characters("]")},
     true,
     {"\r\n", "[" + std::string(9, ' ') + "19" + std::string(10, ' ') + "22]"}},
    {"product row starting with the most negative value",
     {characters("["), integer(int32_min), integer(0), characters("]")},
     true,
     {"\r\n", "[-2147483648" + field("0", 12) + "]"}},
    {"seven integers make a 72-byte and a 12-byte record",
     {integer(1), integer(-22), integer(333), integer(4444), integer(55555), integer(-666666), integer(7777777)},
     true,
     {"\r\n",
      field("1", 11) + field("-22", 12) + field("333", 12) + field("4444", 12) + field("55555", 12) +
          field("-666666", 12),
      "\r\n", field("7777777", 11)}},
    {"most negative value alone has no blank before it", {integer(int32_min)}, true, {"\r\n", "-2147483648"}},
    {"most negative value after another integer has one blank before it",
     {integer(5), integer(int32_min)},
     true,
     {"\r\n", field("5", 11) + " -2147483648"}},
    {"most negative value beginning a record loses its sign to the carriage control",
     {characters(pattern(70)), integer(int32_min)},
     true,
     {"\r\n", pattern(70), "\r\n", "2147483648"}},
    {"integer that still fits after a character item",
     {characters(pattern(67)), integer(5)},
     true,
     {"\r\n", pattern(67) + field("5", 11)}},
    {"integer after a character item that does not fit shows in 10 columns",
     {characters(pattern(68)), integer(5)},
     true,
     {"\r\n", pattern(68), "\r\n", field("5", 10)}},
    {"character item split at the end of the record",
     {characters(pattern(100))},
     true,
     {"\r\n", pattern(100).substr(0, 79), "\r\n", pattern(100).substr(79)}},
    {"character item after an integer split at the end of the record",
     {integer(5), characters(pattern(80))},
     true,
     {"\r\n", field("5", 11) + pattern(80).substr(0, 68), "\r\n", pattern(80).substr(68)}},
    {"character item exactly filling the record is followed by an empty line",
     {characters(pattern(79))},
     true,
     {"\r\n", pattern(79), "\r\n"}},
    {"character item exactly filling the rest after an integer",
     {integer(5), characters(pattern(68))},
     true,
     {"\r\n", field("5", 11) + pattern(68), "\r\n"}},
    {"character item after an exactly filled record starts after the leading blank",
     {characters(pattern(79)), characters("xy")},
     true,
     {"\r\n", pattern(79), "\r\n", "xy"}},
    {"zero-length item gives the next integer an 11-column field",
     {integer(5), characters(""), integer(6)},
     true,
     {"\r\n", field("5", 11) + field("6", 11)}},
    {"negative length counts as zero",
     {integer(5), characters("abc", -3), integer(6)},
     true,
     {"\r\n", field("5", 11) + field("6", 11)}},
    {"only the given length of a character item is written",
     {characters("abcdef", 3), characters("  ")},
     true,
     {"\r\n", "abc  "}},
    {"zero-length item alone is an empty line", {characters("")}, true, {"\r\n"}},
    {"statement without items on an open line", {}, true, {"\r\n"}},
    {"statement without items on a fresh line makes no request", {}, false, {}},
};

class ListWriterLayoutTest : public ProgramTest {};

TEST_F(ListWriterLayoutTest, RecordsAndWriteRequests) {
  for (bool shared : {true, false}) {
    for (const LayoutCase& c : layout_cases) {
      SCOPED_TRACE(std::string(c.name) + (shared ? " (shared unit)" : " (output unit)"));
      restart();
      const auto kind = shared ? platform::HandleKind::Terminal : platform::HandleKind::RegularFile;
      set_kinds(kind, kind);
      create_console_units();
      if (c.line_open) {
        write_statement({characters("x")});
        fake::state().writes.clear();
      }
      write_statement(c.items);
      EXPECT_EQ(unit::output_requests(), c.requests);
      EXPECT_EQ(fake::state().writes.size(), c.requests.size()) << "a request went to another handle";
      EXPECT_EQ(current_statement_kind, IoStatementKind::Write);
    }
  }
}

}  // namespace
