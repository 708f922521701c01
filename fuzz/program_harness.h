// What the fuzz targets share: running the program over the in-memory back
// end of the platform layer, reading back what it wrote, and stopping the
// fuzzer with a description when a check fails.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "expected_bytes.h"
#include "fake_platform.h"
#include "printable.h"
#include "syntax_model.h"

namespace harness {

// Stops the run with `what` and the input's description; the fuzzer keeps the input.
[[noreturn]] void fail(const std::string& what, const std::string& input);

#define FUZZ_CHECK(condition, what, input)                                               \
  do {                                                                                   \
    if (!(condition)) ::harness::fail(std::string(#condition) + ": " + (what), (input)); \
  } while (false)

// A printable form of bytes for the failure messages.
using matris_test::printable;

// Restores the back end and the process-wide state of the program, with
// standard input from `stdin_source`.
void reset_program(model::Source stdin_source, bool stdout_device);

// Hands the scripted reads to the back end.
void script_reads(const std::deque<model::Step>& script);

// The statement kind a report names.
using ReportKind = matris_test::Kind;

// The exact bytes of the report of error `number` naming `kind`, or an empty
// text when `number` is no error of the tests' table.
std::string report_text(int number, ReportKind kind);

// True when `err` is exactly one report; gives its number and kind.
bool single_report(const std::string& err, int& number, ReportKind& kind);

// Every read request's capacity, as the back end recorded them.
std::string describe_requests(const std::vector<std::int32_t>& capacities);

}  // namespace harness
