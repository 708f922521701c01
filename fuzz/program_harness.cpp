/*
 * Sets up the fake back end for a run and turns its results into comparable text. The model's
 * stdin source and scripted steps become handle kinds and queued reads, in script order. After the
 * run, error output is recognised by rebuilding candidate reports from the test table and
 * comparing whole strings, so extra or missing bytes count as no match.
 */
#include "program_harness.h"

#include <cstdio>
#include <cstdlib>

#include "conio/console_unit.h"
#include "process_reset.h"

namespace harness {

void fail(const std::string& what, const std::string& input) {
  std::fprintf(stderr, "\n*** check failed: %s\n*** input: %s\n", what.c_str(), input.c_str());
  std::abort();
}

void reset_program(model::Source stdin_source, bool stdout_device) {
  fake::reset();
  using platform::HandleKind;
  // Indexed by the numeric value of model::Source, so the order must follow that enum: Console 0,
  // File 1, Pipe 2.
  constexpr HandleKind kinds[] = {HandleKind::Terminal, HandleKind::RegularFile, HandleKind::Stream};
  fake::state().stdin_kind = kinds[static_cast<int>(stdin_source)];
  fake::state().stdout_kind = stdout_device ? HandleKind::Terminal : HandleKind::RegularFile;
  reset_process_state();
}

void script_reads(const std::deque<model::Step>& script) {
  for (const model::Step& step : script) {
    switch (step.kind) {
      case model::Step::Kind::Bytes: fake::queue_bytes(step.bytes); break;
      case model::Step::Kind::EndOfFile: fake::queue_end_of_file(); break;
      case model::Step::Kind::Failure: fake::queue_failure(); break;
      case model::Step::Kind::Aborted: fake::queue_aborted(); break;
    }
  }
}

std::string report_text(int number, ReportKind kind) {
  return matris_test::is_error_number(number) ? matris_test::report(number, kind) : std::string();
}

// On false, number and kind keep the caller's values.
bool single_report(const std::string& err, int& number, ReportKind& kind) {
  for (const matris_test::ErrorText& e : matris_test::kErrorTexts) {
    for (ReportKind k : {ReportKind::Read, ReportKind::Write, ReportKind::None}) {
      if (err == matris_test::report(e.number, k)) {
        number = e.number;
        kind = k;
        return true;
      }
    }
  }
  return false;
}

std::string describe_requests(const std::vector<std::int32_t>& capacities) {
  std::string text = "[";
  for (std::int32_t capacity : capacities) text += " " + std::to_string(capacity);
  return text + " ]";
}

}  // namespace harness
