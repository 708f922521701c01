// Memory that cannot be obtained: each allocation of a run failing in turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "unit_support.h"

namespace {

// The allocations of a run, in the order they are made.
enum class Step { FirstUnit, OutputUnit, FirstMatrix, SecondMatrix, ProductTemporary, PauseMessage };

struct AllocationCase {
  const char* name;
  Step step;
  bool console;  // both standard handles on the console: one unit only
  std::string report;
  std::string tail;  // what standard output ends with before the report
  bool line_end_after_report;
  std::string absent;  // text that must not have been written
};

const std::string heap = matris_test::report(6700, matris_test::Kind::None);
const std::string out_of_memory = matris_test::report(6717, matris_test::Kind::None);
const std::string temporary = matris_test::report(6763, matris_test::Kind::None);
const std::string last_prompt = matris_test::prompt(2, 2);
const std::string& last_row = matris_test::kReferenceRow2;
const std::string first_heading = matris_test::kFirstMatrixHeading;
const std::string first_prompt = matris_test::prompt(1, 1);
// The second heading follows the last prompt of the first matrix and an empty line.
const std::string second_heading = matris_test::prompt(2, 2) + "\r\n\r\n" + matris_test::kSecondMatrixHeading;
const std::string product_title = matris_test::kProductTitle;
const std::string& pause_text = matris_test::kPauseText;

const AllocationCase allocation_cases[] = {
    {"the unit", Step::FirstUnit, true, heap, "", false, ""},
    {"the input unit", Step::FirstUnit, false, heap, "", false, ""},
    {"the output unit", Step::OutputUnit, false, heap, "", false, ""},
    {"first matrix", Step::FirstMatrix, true, out_of_memory, first_heading, true, first_prompt},
    {"first matrix", Step::FirstMatrix, false, out_of_memory, first_heading, true, first_prompt},
    {"second matrix", Step::SecondMatrix, true, out_of_memory, second_heading, true, ""},
    {"second matrix", Step::SecondMatrix, false, out_of_memory, second_heading, true, ""},
    // On the console the last element's line ended the prompt line; redirected, it is still open.
    {"product temporary", Step::ProductTemporary, true, temporary, last_prompt + "\r\n", false, product_title},
    {"product temporary", Step::ProductTemporary, false, temporary, last_prompt, true, product_title},
    {"pause message", Step::PauseMessage, true, heap, last_row + "\r\n", true, pause_text},
    {"pause message", Step::PauseMessage, false, heap, last_row + "\r\n", true, pause_text},
};

std::size_t allocation_index(Step step, bool console) {
  const std::size_t units = console ? 1 : 2;
  switch (step) {
    case Step::FirstUnit: return 0;
    case Step::OutputUnit: return 1;
    case Step::FirstMatrix: return units;
    case Step::SecondMatrix: return units + 1;
    case Step::ProductTemporary: return units + 2;
    case Step::PauseMessage: return units + 3;
  }
  return 0;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using AllocationTest = ProgramTest;
using unit::all_handles;
using unit::Handles;

// The same allocations fail alike whichever handle is redirected.
TEST_F(AllocationTest, EachAllocationFailingInTurn) {
  for (const AllocationCase& c : allocation_cases) {
    for (const Handles& h : all_handles) {
      if (h.shared() != c.console) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + h.name);
      restart();
      unit::use_handles(h);
      unit::queue_reference_input(h.in);
      fake::state().failing_allocations.insert(allocation_index(c.step, c.console));

      EXPECT_EQ(run_program(), 1);
      EXPECT_EQ(err(), c.report);
      const std::string o = out();
      const std::string line_end = c.line_end_after_report ? "\r\n" : "";
      EXPECT_TRUE(ends_with(o, c.tail + line_end)) << o.substr(o.size() > 200 ? o.size() - 200 : 0);
      if (c.tail.empty()) {
        EXPECT_EQ(o, "");
      }
      if (!c.absent.empty()) {
        EXPECT_EQ(o.find(c.absent), std::string::npos);
      }

      // Everything written before the report stays ahead of it; only the
      // exit step's line end follows.
      const std::vector<fake::WriteRequest>& writes = fake::state().writes;
      std::size_t report_at = 0;
      while (report_at < writes.size() && writes[report_at].handle != platform::StdHandle::Error) ++report_at;
      ASSERT_LT(report_at, writes.size());
      std::string after;
      for (std::size_t i = report_at + 1; i < writes.size(); ++i) after += writes[i].bytes;
      EXPECT_EQ(after, line_end);
    }
  }
}

// The allocations listed above are all that a run makes, and a completed run
// releases every one of them.
TEST_F(AllocationTest, RunMakesTheListedAllocationsAndReleasesThem) {
  for (const Handles& h : all_handles) {
    SCOPED_TRACE(h.name);
    restart();
    unit::use_handles(h);
    unit::queue_reference_input(h.in);
    const std::size_t count = allocation_index(Step::PauseMessage, h.shared()) + 1;
    // An allocation past the last one listed would fail and end the run.
    fake::state().failing_allocations.insert(count);
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(err(), "");
    EXPECT_EQ(fake::state().allocations, count);
    EXPECT_TRUE(fake::state().live_blocks.empty());
  }
}

}  // namespace
