// Console units, the line rules of output records, and failed record writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "conio/console_unit.h"
#include "conio/list_reader.h"
#include "conio/list_writer.h"
#include "program_fixture.h"
#include "runtime/exit_program.h"
#include "runtime/finish_console_io.h"
#include "unit_support.h"

namespace {

using platform::StdHandle;
using platform::WriteFailure;

void write_text_statement(const std::string& text) {
  ListWriter writer;
  writer.begin();
  if (!text.empty()) writer.put_characters(text.data(), static_cast<std::int32_t>(text.size()));
  writer.finish();
}

using unit::all_handles;
using unit::Handles;

class ConsoleUnitsTest : public ProgramTest {
 protected:
  // Starts afresh with the handles `h` and `lines` waiting on standard input.
  void start(const Handles& h, const std::vector<std::string>& lines) {
    restart();
    unit::use_handles(h);
    unit::queue_lines(lines, h.in);
    create_console_units();
  }
};

// One unit when both handles are the console, else an input unit and an
// output unit of their own: records go to standard output only, input comes
// from standard input, and a report names the unit CON.
TEST_F(ConsoleUnitsTest, UnitsFollowTheKindsOfTheStandardHandles) {
  using Requests = std::vector<std::string>;
  for (const Handles& h : all_handles) {
    SCOPED_TRACE(h.name);
    start(h, {"x"});
    const bool shared = h.shared();
    EXPECT_EQ(fake::state().allocations, shared ? 1u : 2u);

    write_text_statement("abc");
    std::int32_t element = 0;
    EXPECT_EQ(status_of([&element] { read_integer_statement(element); }), 1);
    EXPECT_EQ(err(), matris_test::read_error(6101));
    EXPECT_EQ(unit::output_requests(), shared ? (Requests{"abc", "\r\n"}) : Requests{"abc"});
    EXPECT_EQ(fake::written_to(StdHandle::Input), "");
    EXPECT_EQ(fake::state().read_capacities.size(), 1u);
  }
}

// Output, input, output again and termination: on the shared unit the input
// statement ends the line (CR LF before the typed line) and leaves it closed;
// with a separate output unit input never touches the output line.
TEST_F(ConsoleUnitsTest, LineEndsAroundInputStatements) {
  using Requests = std::vector<std::string>;
  for (const Handles& h : all_handles) {
    SCOPED_TRACE(h.name);
    start(h, {"5", "7"});
    const bool shared = h.shared();
    std::size_t seen = 0;
    auto new_requests = [&seen] {
      Requests all = unit::output_requests();
      Requests fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
      seen = all.size();
      return fresh;
    };
    std::int32_t element = 0;

    write_text_statement("abc");
    EXPECT_EQ(new_requests(), Requests{"abc"});
    read_integer_statement(element);
    EXPECT_EQ(element, 5);
    EXPECT_EQ(new_requests(), shared ? Requests{"\r\n"} : Requests{});

    write_text_statement("");  // an empty line
    EXPECT_EQ(new_requests(), shared ? Requests{} : Requests{"\r\n"});
    write_text_statement("def");
    EXPECT_EQ(new_requests(), (Requests{"\r\n", "def"}));

    read_integer_statement(element);
    EXPECT_EQ(element, 7);
    EXPECT_EQ(new_requests(), shared ? Requests{"\r\n"} : Requests{});
    finish_console_io();
    EXPECT_EQ(new_requests(), shared ? Requests{} : Requests{"\r\n"});
    EXPECT_EQ(fake::written_to(StdHandle::Error), "");
  }
}

struct WriteFailureCase {
  const char* name;
  std::size_t index;  // 0 "first", 1 CR LF, 2 "second", 3 CR LF, 4 "third", 5 the final CR LF
  std::int32_t written;
  WriteFailure failure;
  std::int32_t status;
  std::string report;
  std::string out;
};

const std::string disk_full = matris_test::write_error(6422);
const std::string read_only = matris_test::write_error(6421);

const WriteFailureCase write_failure_cases[] = {
    {"disk full after part of the text", 2, 3, WriteFailure::DiskFull, 1, disk_full, "first\r\nsec\r\n"},
    {"disk full before any byte", 2, 0, WriteFailure::DiskFull, 1, disk_full, "first\r\n\r\n"},
    {"no byte written and no error", 2, 0, WriteFailure::None, 1, disk_full, "first\r\n\r\n"},
    {"access denied", 2, 0, WriteFailure::AccessDenied, 1, read_only, "first\r\n\r\n"},
    {"lock violation", 2, 2, WriteFailure::LockViolation, 1, read_only, "first\r\nse\r\n"},
    {"first record refused: no line open yet", 0, 0, WriteFailure::AccessDenied, 1, read_only, ""},
    {"other failure is ignored", 2, 1, WriteFailure::Other, 0, "", "first\r\ns\r\nthird\r\n"},
    {"leading CR LF on a full disk is ignored", 1, 0, WriteFailure::DiskFull, 0, "", "firstsecond\r\nthird\r\n"},
    {"leading CR LF refused is ignored", 1, 1, WriteFailure::AccessDenied, 0, "", "first\rsecond\r\nthird\r\n"},
    {"leading CR LF writing nothing is ignored", 1, 0, WriteFailure::None, 0, "", "firstsecond\r\nthird\r\n"},
    {"final CR LF failing is ignored", 5, 0, WriteFailure::DiskFull, 0, "", "first\r\nsecond\r\nthird"},
};

using WriteFailureTest = ProgramTest;

TEST_F(WriteFailureTest, FailedRecordWrites) {
  // Records meet a failed write alike on every unit: no input statement comes
  // between them.
  for (const Handles& h : all_handles) {
    for (const WriteFailureCase& c : write_failure_cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + h.name);
      restart();
      unit::use_handles(h);
      fake::state().write_faults.push_back({c.index, c.written, c.failure});
      create_console_units();
      register_exit_step(finish_console_io);
      std::int32_t status = status_of([] {
        write_text_statement("first");
        write_text_statement("second");
        write_text_statement("third");
        exit_program(0);
      });
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(err(), c.report);
      EXPECT_EQ(out(), c.out);
      if (!c.report.empty() && !c.out.empty()) {
        // The report comes first; the exit step then ends the open line.
        ASSERT_GE(fake::state().writes.size(), 2u);
        const fake::WriteRequest& last = fake::state().writes.back();
        EXPECT_EQ(last.handle, StdHandle::Output);
        EXPECT_EQ(last.bytes, "\r\n");
        EXPECT_EQ(fake::state().writes[fake::state().writes.size() - 2].handle, StdHandle::Error);
      }
    }
  }
}

// A record lost to a failure that is no error: the dialogue goes on to its end.
TEST_F(WriteFailureTest, DialogueGoesOnAfterAnIgnoredFailure) {
  set_kinds(platform::HandleKind::RegularFile, platform::HandleKind::RegularFile);
  fake::queue_bytes(matris_test::kReferenceInput);
  fake::state().write_faults.push_back({2, 0, WriteFailure::Other});  // the second banner row
  EXPECT_EQ(run_program(), 0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(fake::state().writes[2].bytes, "");
  const std::string ending = matris_test::kReferenceRow2 + matris_test::kPauseMessage + matris_test::kFinalLineEnd;
  const std::string o = out();
  ASSERT_GE(o.size(), ending.size());
  EXPECT_EQ(o.substr(o.size() - ending.size()), ending);
}

}  // namespace
