// List-directed input of one integer element: the scan of values, separators,
// null values, repeat counts and radix forms, on a console and redirected.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "conio/console_unit.h"
#include "conio/list_reader.h"
#include "conio/list_writer.h"
#include "printable.h"
#include "program_fixture.h"
#include "runtime/exit_program.h"
#include "runtime/finish_console_io.h"
#include "unit_support.h"
#include "value_syntax.h"

namespace {

using platform::HandleKind;

constexpr std::int32_t sentinel = 777;  // what the element holds before the statement

using matris_test::printable;
using matris_test::Record;
using matris_test::ValueCase;

std::string describe(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += printable(line, 40);
  return shown;
}

// Runs each case afresh over `lines` and then a line "99", which shows where
// the next statement would start.
class ListReaderTest : public ProgramTest {
 protected:
  static void write_text_statement(const char* text) {
    ListWriter writer;
    writer.begin();
    writer.put_characters(text, static_cast<std::int32_t>(std::strlen(text)));
    writer.finish();
  }

  void start_with_lines(std::vector<std::string> lines, HandleKind kind) {
    restart();
    set_kinds(kind, kind);
    lines.push_back("99");
    unit::queue_lines(lines, kind);
    create_console_units();
  }
};

// Each statement follows a prompt, so that the line the prompt leaves open
// shows whether the statement's record was finished at an error.
TEST_F(ListReaderTest, OneElementFromEachInput) {
  for (HandleKind kind : unit::every_kind) {
    const bool console = unit::is_console(kind);
    for (const ValueCase& c : matris_test::value_cases()) {
      if (!c.holds_for(console)) continue;
      SCOPED_TRACE(std::string(c.name) + " " + describe(c.lines) + " from " + unit::kind_name(kind));
      start_with_lines(c.lines, kind);
      register_exit_step(finish_console_io);
      write_text_statement("p");

      std::int32_t element = sentinel;
      if (c.error != 0) {
        EXPECT_EQ(status_of([&element] { read_integer_statement(element); }), 1);
        EXPECT_EQ(err(), matris_test::read_error(c.error));
        // The shared unit ended the prompt's line; an open record owes it another line end.
        EXPECT_EQ(out(), console && c.record == Record::Open ? "p\r\n\r\n" : "p\r\n");
        if (console) {
          EXPECT_EQ(fake::state().read_capacities.size(), c.lines.size());
        }
        continue;
      }
      read_integer_statement(element);
      EXPECT_EQ(element, c.value.value_or(sentinel));
      if (console) {
        EXPECT_EQ(fake::state().read_capacities.size(), c.lines.size());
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
  for (HandleKind kind : unit::every_kind) {
    for (const ItemsCase& c : items_cases) {
      SCOPED_TRACE(describe(c.lines) + " from " + unit::kind_name(kind));
      start_with_lines(c.lines, kind);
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
