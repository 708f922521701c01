// Run-time error reports: their bytes for every error number and kind, and
// the status with which they end the process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "conio/console_unit.h"
#include "conio/list_writer.h"
#include "program_error_codes.h"
#include "program_fixture.h"
#include "runtime/exit_program.h"
#include "runtime/finish_console_io.h"
#include "runtime/process_state.h"
#include "runtime/report_run_error.h"
#include "unit_support.h"

namespace {

using ReportRunErrorTest = ProgramTest;

// The tests' table of errors is the program's: the same numbers in the same
// order, the program's found by asking each number for its message.
TEST(RunErrorTable, EveryCodeOfTheProgramHasItsMessage) {
  std::vector<int> program_numbers;
  for (RunErrorCode code : matris_test::program_error_codes()) program_numbers.push_back(static_cast<int>(code));
  std::vector<int> table_numbers;
  for (const matris_test::ErrorText& e : matris_test::kErrorTexts) table_numbers.push_back(e.number);
  EXPECT_EQ(program_numbers, table_numbers);
}

TEST_F(ReportRunErrorTest, ReportBytesForEveryErrorAndKind) {
  const std::pair<IoStatementKind, matris_test::Kind> kinds[] = {
      {IoStatementKind::Read, matris_test::Kind::Read},
      {IoStatementKind::Write, matris_test::Kind::Write},
      {IoStatementKind::NoStatement, matris_test::Kind::None}};
  for (const matris_test::ErrorText& e : matris_test::kErrorTexts) {
    for (const auto& kind_pair : kinds) {
      const IoStatementKind kind = kind_pair.first;
      const matris_test::Kind expected_kind = kind_pair.second;
      SCOPED_TRACE(std::to_string(e.number) + " kind " + std::to_string(static_cast<int>(kind)));
      restart();
      set_kinds(platform::HandleKind::RegularFile, platform::HandleKind::RegularFile);
      create_console_units();
      const ConsoleUnit* unit = kind == IoStatementKind::NoStatement ? nullptr : console_unit;
      const auto code = static_cast<RunErrorCode>(e.number);
      EXPECT_EQ(status_of([&] { report_run_error(code, kind, unit); }), 1);
      EXPECT_EQ(err(), matris_test::report(e.number, expected_kind));
      EXPECT_EQ(out(), "");
    }
  }
}

// The lines of an error report as the user sees them.
std::vector<std::string> report_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The two reports shown to the user as they appear, line by line.
TEST_F(ReportRunErrorTest, ReportLines) {
  using Lines = std::vector<std::string>;
  set_kinds(platform::HandleKind::Terminal, platform::HandleKind::Terminal);
  create_console_units();
  EXPECT_EQ(status_of([] { report_run_error(RunErrorCode::InvalidInteger, IoStatementKind::Read, console_unit); }), 1);
  EXPECT_EQ(report_lines(err()), (Lines{"", "run-time error F6101: READ(CON)", "- " + matris_test::message(6101), ""}));
  fake::state().writes.clear();
  EXPECT_EQ(status_of([] { report_run_error(RunErrorCode::OutOfMemory, IoStatementKind::NoStatement, nullptr); }), 1);
  EXPECT_EQ(report_lines(err()), (Lines{"", "run-time error F6717", "- " + matris_test::message(6717), ""}));
}

// A report while the exit steps run is written, and the process then ends
// with the status already chosen, without running the steps a second time.
TEST_F(ReportRunErrorTest, ReportDuringExitStepsKeepsTheStatus) {
  for (std::int32_t status : {0, 1}) {
    SCOPED_TRACE(status);
    restart();
    set_kinds(platform::HandleKind::RegularFile, platform::HandleKind::RegularFile);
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
    EXPECT_EQ(err(), matris_test::write_error(6422));
  }
}

// The exit steps' list is fixed: a step past it is a programmer error that
// ends the process at once, in every build, instead of going unrun.
using ExitStepsDeathTest = ProgramTest;

TEST_F(ExitStepsDeathTest, StepPastTheListAborts) {
  for (std::size_t i = 0; i < ExitSteps::capacity; ++i) register_exit_step([] {});
  EXPECT_EXIT(register_exit_step([] {}), ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
