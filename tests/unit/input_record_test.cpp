// Input records: the physical reads behind an input statement, their checks,
// and where the next statement continues.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conio/console_unit.h"
#include "conio/input_record.h"
#include "conio/list_reader.h"
#include "program_fixture.h"
#include "unit_support.h"

namespace {

using platform::HandleKind;

using Kind = fake::ReadStep::Kind;

fake::ReadStep bytes(const std::string& text) { return {Kind::Bytes, text}; }
const fake::ReadStep end_of_file = {Kind::EndOfFile, {}};
const fake::ReadStep failure = {Kind::Failure, {}};
const fake::ReadStep aborted = {Kind::Aborted, {}};

std::string blanks(std::size_t count) { return std::string(count, ' '); }

const std::string end_of_file_report = matris_test::read_error(6501);
const std::string read_failure_report = matris_test::read_error(6500);
const std::string overflow_report = matris_test::read_error(6407);

struct RecordCase {
  const char* name;
  HandleKind in;
  std::vector<fake::ReadStep> reads;
  std::string report;  // empty when the element is read
  std::int32_t value;
  std::vector<std::int32_t> requests;  // the capacity of each read request
};

const RecordCase record_cases[] = {
    {"console line", HandleKind::Terminal, {bytes("5\r\n")}, "", 5, {132}},
    {"empty console line is skipped", HandleKind::Terminal, {bytes("\r\n"), bytes("5\r\n")}, "", 5, {132, 132}},
    {"130 characters fill the read exactly",
     HandleKind::Terminal,
     {bytes(blanks(125) + "12345\r\n")},
     "",
     12345,
     {132}},
    {"131 characters overflow the terminal buffer",
     HandleKind::Terminal,
     {bytes(blanks(126) + "12345\r\n")},
     overflow_report,
     0,
     {132, 132}},
    {"overflow is found before a Ctrl+Z third from the end",
     HandleKind::Terminal,
     {bytes(blanks(129) + "\x1a"
                          "zz\r\n")},
     overflow_report,
     0,
     {132, 132}},
    {"Ctrl+Z alone on a console line", HandleKind::Terminal, {bytes("\x1a\r\n")}, end_of_file_report, 0, {132}},
    {"digits then Ctrl+Z on a console line", HandleKind::Terminal, {bytes("12\x1a\r\n")}, end_of_file_report, 0, {132}},
    {"Ctrl+Z inside a console line is a byte of the record",
     HandleKind::Terminal,
     {bytes("1\x1a"
            "2\r\n")},
     "",
     1,
     {132}},
    {"console characters without a line end", HandleKind::Terminal, {bytes("42")}, "", 42, {132}},
    {"console end of file", HandleKind::Terminal, {end_of_file}, end_of_file_report, 0, {132}},
    {"nothing left to read", HandleKind::Terminal, {}, end_of_file_report, 0, {132}},
    {"console read failure", HandleKind::Terminal, {failure}, read_failure_report, 0, {132}},
    {"redirected stream ending in Ctrl+Z CR LF fails at its first read",
     HandleKind::RegularFile,
     {bytes("1\n2\x1a\r\n")},
     end_of_file_report,
     0,
     {132}},
    {"redirected read with Ctrl+Z third from its end",
     HandleKind::RegularFile,
     {bytes("5\n" + blanks(127) + "\x1a  \n6\n")},
     end_of_file_report,
     0,
     {132}},
    {"redirected Ctrl+Z elsewhere in the read",
     HandleKind::RegularFile,
     {bytes("5\n" + blanks(126) + "\x1a   \n6\n")},
     "",
     5,
     {132}},
    {"console read aborted by an interrupt is made again",
     HandleKind::Terminal,
     {aborted, bytes("5\r\n")},
     "",
     5,
     {132, 132}},
    // Only a console read is cut short by an interrupt: a redirected read that
    // the system aborts is a failed one, not made again.
    {"redirected read aborted is a failed read",
     HandleKind::RegularFile,
     {aborted, bytes("5\n")},
     read_failure_report,
     0,
     {132}},
    {"redirected read aborted inside a line",
     HandleKind::RegularFile,
     {bytes("4"), aborted, bytes("2\n")},
     read_failure_report,
     0,
     {132, 131}},
    {"rest of an overflowing console line is dropped before the report",
     HandleKind::Terminal,
     {bytes(blanks(200) + "5\r\n"), bytes("6\r\n")},
     overflow_report,
     0,
     {132, 132}},
    {"rest of an overflowing console line that the end of the input ends",
     HandleKind::Terminal,
     {bytes(blanks(300))},
     overflow_report,
     0,
     {132, 132, 132, 132}},
    // A short redirected read goes on into the rest of the record; the end of
    // the file, found by one more read, ends it.
    {"redirected last line without a line end", HandleKind::RegularFile, {bytes("42")}, "", 42, {132, 130}},
    {"131 bytes without a line end still get one",
     HandleKind::RegularFile,
     {bytes("42" + blanks(129))},
     "",
     42,
     {132, 1}},
    {"redirected short read ending in LF is complete",
     HandleKind::RegularFile,
     {bytes("42\n"), bytes("9\n")},
     "",
     42,
     {132}},
    {"redirected line in pieces",
     HandleKind::RegularFile,
     {bytes("4"), bytes("2"), bytes("\n9\n")},
     "",
     42,
     {132, 131, 130}},
    {"redirected read failing inside a line",
     HandleKind::RegularFile,
     {bytes("42"), failure},
     read_failure_report,
     0,
     {132, 130}},
    {"value straddling two reads", HandleKind::RegularFile, {bytes(blanks(129) + "12345\n")}, "", 12345, {132, 132}},
    {"redirected line longer than a read",
     HandleKind::RegularFile,
     {bytes(blanks(300) + "77\n")},
     "",
     77,
     {132, 132, 132}},
    {"redirected full read without LF is no overflow",
     HandleKind::RegularFile,
     {bytes(blanks(132) + "8\n")},
     "",
     8,
     {132, 132}},
    // The end of the file ends a full record's line as it ends a shorter one.
    {"full record without a line end ends at the end of the file",
     HandleKind::RegularFile,
     {bytes("5" + blanks(131))},
     "",
     5,
     {132, 132}},
    {"redirected end of file", HandleKind::RegularFile, {end_of_file}, end_of_file_report, 0, {132}},
    {"redirected read failure", HandleKind::RegularFile, {failure}, read_failure_report, 0, {132}},
};

using InputRecordTest = ProgramTest;

TEST_F(InputRecordTest, ReadsBehindOneElement) {
  for (const RecordCase& c : record_cases) {
    SCOPED_TRACE(c.name);
    restart();
    set_kinds(c.in, c.in);
    for (const fake::ReadStep& step : c.reads) fake::state().reads.push_back(step);
    create_console_units();
    std::int32_t element = -1;
    if (c.report.empty()) {
      read_integer_statement(element);
      EXPECT_EQ(element, c.value);
      EXPECT_EQ(err(), "");
    } else {
      EXPECT_EQ(status_of([&element] { read_integer_statement(element); }), 1);
      EXPECT_EQ(err(), c.report);
    }
    EXPECT_EQ(fake::state().read_capacities, c.requests);
  }
}

// Through a pipe each record is one line, or a 132-byte piece of a longer
// one counted from the line's start, whatever the reads held: what a read
// brings past the line waits for the next record, and a read is made only
// when nothing waits. Each case reads its elements in turn; a report, if
// any, comes at the statement after them.
struct PipeCase {
  const char* name;
  std::vector<fake::ReadStep> reads;
  std::vector<std::int32_t> values;    // the elements read in turn
  std::string report;                  // raised by the next statement, or empty
  std::vector<std::int32_t> requests;  // the capacity of each read request
};

const PipeCase pipe_cases[] = {
    {"a 0x1A line behind the first line waits for the next statement",
     {bytes("5\n\x1a\r\n6\n")},
     {5},
     end_of_file_report,
     {132}},
    {"a line in pieces", {bytes("4"), bytes("2"), bytes("\n9\n")}, {42, 9}, "", {132, 132, 132}},
    {"a line longer than a record, in pieces from its start",
     {bytes("7\n" + blanks(131) + "12345\n8\n")},
     {7, 12345, 8},
     "",
     {132, 132}},
    {"a 0x1A line end in a record of its own", {bytes(blanks(129) + "1\x1a\r\n")}, {}, end_of_file_report, {132, 132}},
    {"a 0x1A inside a line is a byte of it",
     {bytes("1\x1a"
            "23\n4\n")},
     {1, 4},
     end_of_file_report,
     {132, 132}},
    {"a last line without a line end", {bytes("42")}, {42}, end_of_file_report, {132, 132, 132}},
    {"a full last line without a line end", {bytes("5" + blanks(131))}, {5}, end_of_file_report, {132, 132, 132}},
    {"a read failing inside a line", {bytes("42"), failure}, {}, read_failure_report, {132, 132}},
};

TEST_F(InputRecordTest, PipeRecordsAreLines) {
  for (const PipeCase& c : pipe_cases) {
    SCOPED_TRACE(c.name);
    restart();
    set_kinds(HandleKind::Stream, HandleKind::RegularFile);
    for (const fake::ReadStep& step : c.reads) fake::state().reads.push_back(step);
    create_console_units();
    for (std::int32_t value : c.values) {
      std::int32_t element = -1;
      read_integer_statement(element);
      EXPECT_EQ(element, value);
    }
    if (!c.report.empty()) {
      std::int32_t element = -1;
      EXPECT_EQ(status_of([&element] { read_integer_statement(element); }), 1);
    }
    EXPECT_EQ(err(), c.report);
    EXPECT_EQ(fake::state().read_capacities, c.requests);
  }
}

// After an overflowing console line the report comes once the rest of that
// line is read, and the next line stays unread. A device that is no terminal
// has no line to finish: an endless one must not be read on.
TEST_F(InputRecordTest, OverflowDropsTheRestOfATypedLineOnly) {
  struct Case {
    const char* name;
    HandleKind kind;
    std::string unread;  // what stays of the input after the report
    std::size_t reads_before_report;
  };
  const std::string endless(1000, '\0');
  for (const Case& c : {Case{"terminal", HandleKind::Terminal, "6\r\n", 2},
                        Case{"device that is no terminal", HandleKind::OtherDevice, endless, 1}}) {
    SCOPED_TRACE(c.name);
    restart();
    set_kinds(c.kind, c.kind);
    const bool plain_device = c.kind == HandleKind::OtherDevice;
    fake::queue_bytes(plain_device ? std::string(132, '\0') : blanks(140) + "5\r\n");
    fake::queue_bytes(plain_device ? endless : "6\r\n");
    create_console_units();
    std::int32_t element = -1;
    EXPECT_EQ(status_of([&element] { read_integer_statement(element); }), 1);
    EXPECT_EQ(err(), overflow_report);
    ASSERT_FALSE(fake::state().writes.empty());
    EXPECT_EQ(fake::state().writes.back().handle, platform::StdHandle::Error);
    EXPECT_EQ(fake::state().writes.back().reads_made, c.reads_before_report);
    std::string unread;
    for (const fake::ReadStep& step : fake::state().reads) unread += step.bytes;
    EXPECT_EQ(unread, c.unread);
  }
}

// A read without a line end still ends its record: at a console the next
// statement reads the next line; redirected, the end of the input follows.
TEST_F(InputRecordTest, ShortReadGetsALineEnd) {
  for (HandleKind kind : unit::every_kind) {
    SCOPED_TRACE(unit::kind_name(kind));
    const bool console = unit::is_console(kind);
    restart();
    set_kinds(kind, kind);
    fake::queue_bytes("42");
    if (console) fake::queue_bytes("7\r\n");
    create_console_units();
    std::int32_t elements[2] = {};
    read_integer_statement(elements[0]);
    EXPECT_EQ(elements[0], 42);
    if (console) {
      read_integer_statement(elements[1]);
      EXPECT_EQ(elements[1], 7);
    } else {
      EXPECT_EQ(status_of([&elements] { read_integer_statement(elements[1]); }), 1);
      EXPECT_EQ(err(), end_of_file_report);
    }
  }
}

// A statement that takes no value still ends its record: on a console it
// reads one line and drops it, redirected it skips through the next LF.
TEST_F(InputRecordTest, StatementTakingNothingConsumesOneLine) {
  for (HandleKind kind : unit::every_kind) {
    SCOPED_TRACE(unit::kind_name(kind));
    const bool console = unit::is_console(kind);
    restart();
    set_kinds(kind, kind);
    unit::queue_lines({"7 1", "8"}, kind);
    create_console_units();
    ConsoleUnit& unit = select_console_unit(Direction::Input);
    begin_console_read(unit);
    ListReader reader(unit);
    reader.begin_statement();
    reader.end_statement();
    EXPECT_EQ(fake::state().read_capacities.size(), 1u);
    std::int32_t element = 0;
    read_integer_statement(element);
    EXPECT_EQ(element, 8);
    EXPECT_EQ(fake::state().read_capacities.size(), console ? 2u : 1u);
  }
}

TEST_F(InputRecordTest, RedirectedStatementsContinueAfterTheLineEnd) {
  set_kinds(HandleKind::RegularFile, HandleKind::Terminal);
  fake::queue_bytes("1 9\n2,9\n\n3\n");
  create_console_units();
  std::int32_t elements[3] = {};
  for (std::int32_t& element : elements) read_integer_statement(element);
  EXPECT_EQ(elements[0], 1);
  EXPECT_EQ(elements[1], 2);
  EXPECT_EQ(elements[2], 3);
  EXPECT_EQ(fake::state().read_capacities.size(), 1u);
  // The read is used up: one more statement meets the end of the input.
  std::int32_t more = 0;
  EXPECT_EQ(status_of([&more] { read_integer_statement(more); }), 1);
  EXPECT_EQ(err(), end_of_file_report);
  EXPECT_EQ(fake::state().read_capacities.size(), 2u);
}

}  // namespace
