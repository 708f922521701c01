// Run-time error reports: their bytes for every error number and kind, and
// the status with which they end the process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "conio/console_unit.h"
#include "conio/list_writer.h"
#include "program_fixture.h"
#include "runtime/exit_program.h"
#include "runtime/finish_console_io.h"
#include "runtime/report_run_error.h"
#include "unit_support.h"

namespace {

struct ErrorText {
  RunErrorCode code;
  const char* number;
  const char* message;
};

const ErrorText error_texts[] = {
    {RunErrorCode::IntegerOverflowOnInput, "6100", "INTEGER overflow on input"},
    {RunErrorCode::InvalidInteger, "6101", "invalid INTEGER"},
    {RunErrorCode::MultipleRadixSpecifiers, "6302", "multiple radix specifiers"},
    {RunErrorCode::IllegalRadixSpecifier, "6303", "illegal radix specifier"},
    {RunErrorCode::TerminalBufferOverflow, "6407", "terminal buffer overflow"},
    {RunErrorCode::FileReadOnlyOrLocked, "6421", "file read-only or locked against writing"},
    {RunErrorCode::NoSpaceLeftOnDevice, "6422", "no space left on device"},
    {RunErrorCode::FileNotOpenForReading, "6500", "file not open for reading or file locked"},
    {RunErrorCode::EndOfFileEncountered, "6501", "end of file encountered"},
    {RunErrorCode::PositiveRepeatExpected, "6502", "positive integer expected in repeat field"},
    {RunErrorCode::MultipleRepeatField, "6503", "multiple repeat field"},
    {RunErrorCode::InvalidNumberInInput, "6504", "invalid number in input"},
    {RunErrorCode::HeapSpaceLimitExceeded, "6700", "heap space limit exceeded"},
    {RunErrorCode::OutOfMemory, "6717", "out of memory"},
    {RunErrorCode::ArrayTemporaryOutOfMemory, "6763", "cannot allocate array temporary - out of memory"},
};

using ReportRunErrorTest = ProgramTest;

TEST_F(ReportRunErrorTest, ReportBytesForEveryErrorAndKind) {
  for (const ErrorText& e : error_texts) {
    for (IoStatementKind kind : {IoStatementKind::Read, IoStatementKind::Write, IoStatementKind::NoStatement}) {
      SCOPED_TRACE(std::string(e.number) + " kind " + std::to_string(static_cast<int>(kind)));
      restart();
      set_devices(false, false);
      create_console_units();
      const ConsoleUnit* unit = kind == IoStatementKind::NoStatement ? nullptr : console_unit;
      EXPECT_EQ(status_of([&] { report_run_error(e.code, kind, unit); }), 1);
      switch (kind) {
        case IoStatementKind::Read: EXPECT_EQ(err(), unit::read_report(e.number, e.message)); break;
        case IoStatementKind::Write: EXPECT_EQ(err(), unit::write_report(e.number, e.message)); break;
        case IoStatementKind::NoStatement: EXPECT_EQ(err(), unit::plain_report(e.number, e.message)); break;
      }
      EXPECT_EQ(out(), "");
    }
  }
}

// The two reports shown to the user as they appear, line by line.
TEST_F(ReportRunErrorTest, ReportLines) {
  set_devices(true, true);
  create_console_units();
  EXPECT_EQ(status_of([] { report_run_error(RunErrorCode::InvalidInteger, IoStatementKind::Read, console_unit); }), 1);
  EXPECT_EQ(err(), "\r\nrun-time error F6101: READ(CON)\r\n- invalid INTEGER\r\n");
  fake::state().writes.clear();
  EXPECT_EQ(status_of([] { report_run_error(RunErrorCode::OutOfMemory, IoStatementKind::NoStatement, nullptr); }), 1);
  EXPECT_EQ(err(), "\r\nrun-time error F6717\r\n- out of memory\r\n");
}

// A report while the exit steps run is written, and the process then ends
// with the status already chosen, without running the steps a second time.
TEST_F(ReportRunErrorTest, ReportDuringExitStepsKeepsTheStatus) {
  for (std::int32_t status : {0, 1}) {
    SCOPED_TRACE(status);
    restart();
    set_devices(false, false);
    create_console_units();
    // The units are released by then: the report names a unit of its own.
    register_exit_step([] {
      static const ConsoleUnit unit = {"CON", platform::StdHandle::Output, {}, 0, -1, true};
      report_run_error(RunErrorCode::NoSpaceLeftOnDevice, IoStatementKind::Write, &unit);
    });
    register_exit_step(finish_console_io);  // runs first and sets `terminating`
    ListWriter writer;
    writer.begin();
    writer.put_characters("ab", 2);
    writer.finish();
    EXPECT_EQ(status_of([status] { exit_program(status); }), status);
    EXPECT_EQ(out(), "ab\r\n");
    EXPECT_EQ(err(), unit::write_report("6422", "no space left on device"));
  }
}

}  // namespace
