// Fuzz target: the scanner on a single record. One input statement with one
// 32-bit integer item (read_integer_statement, through ListReader and the
// input records) reads from standard input that holds one record and then
// ends.
//
// Input layout: the first byte chooses the arrangement, the rest is the
// record's text.
//   bit 0  standard input is a console: the record is one typed line, the
//          text (at most 140 bytes, so that over-long lines occur) and CR LF;
//          otherwise standard input is redirected: the text up to and with
//          its first LF, of any length
//   bit 1  redirected: an LF is added when the text has none
//   bit 2  standard output is a console as well
//   bit 3  the read after the record fails instead of meeting the end
//   bit 4  redirected: standard input is a pipe, else a regular file
//
// Checks: the item receives what the model predicts (or keeps its value for
// a null value) and nothing is reported, or the run ends with status 1 and
// exactly one report, READ(CON) with the model's error number; the read
// requests are those of the model, in number and capacity, so nothing is
// read past the input; nothing goes to standard output; a finished
// statement leaves no record half used. AddressSanitizer and the array bounds
// checks watch the record buffer and the value text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "conio/console_unit.h"
#include "conio/list_reader.h"
#include "program_harness.h"
#include "runtime/exit_program.h"
#include "runtime/finish_console_io.h"

namespace {

constexpr std::int32_t untouched = -559038737;  // what the item holds before the statement
constexpr std::size_t longest_console_text = 140;

struct Arrangement {
  bool stdin_console;
  model::Source stdin_source;
  bool stdout_console;
  std::deque<model::Step> script;
  std::string description;
};

Arrangement arrange(const std::uint8_t* data, std::size_t size) {
  Arrangement a{};
  const std::uint8_t mode = size > 0 ? data[0] : 0;
  std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(data + 1), size - 1) : std::string();
  a.stdin_console = (mode & 1) != 0;
  a.stdin_source = a.stdin_console    ? model::Source::Console
                   : (mode & 16) != 0 ? model::Source::Pipe
                                      : model::Source::File;
  a.stdout_console = (mode & 4) != 0;
  std::string record;
  if (a.stdin_console) {
    record = text.substr(0, longest_console_text) + "\r\n";
  } else {
    std::size_t lf = text.find('\n');
    record = lf == std::string::npos ? text : text.substr(0, lf + 1);
    if (lf == std::string::npos && (mode & 2) != 0) record += '\n';
  }
  if (!record.empty()) a.script.push_back({model::Step::Kind::Bytes, record});
  if ((mode & 8) != 0) a.script.push_back({model::Step::Kind::Failure, {}});
  a.description = std::string(a.stdin_console                         ? "console"
                              : a.stdin_source == model::Source::Pipe ? "pipe"
                                                                      : "file") +
                  " input" + (a.stdout_console ? ", console output" : ", redirected output") +
                  ((mode & 8) != 0 ? ", then a failing read" : ", then the end") + ", record " +
                  harness::printable(record);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1200) return -1;
  const Arrangement a = arrange(data, size);
  const std::string& input = a.description;

  model::InputRecords records(a.script, a.stdin_source);
  bool want_stop = false;
  int want_error = 0;
  model::StatementOutcome want;
  try {
    want = model::read_one_integer(records);
  } catch (const model::Stop& stop) {
    want_stop = true;
    want_error = stop.number;
  }

  harness::reset_program(a.stdin_source, a.stdout_console);
  harness::script_reads(a.script);
  create_console_units();
  register_exit_step(finish_console_io);
  std::int32_t item = untouched;
  bool ended = false;
  std::int32_t status = 0;
  bool used_up = false;
  try {
    read_integer_statement(item);
    used_up = console_unit->pos > console_unit->last;
  } catch (const fake::ProcessExit& exit) {
    ended = true;
    status = exit.status;
  }
  if (!ended) release_console_units();

  const fake::State& fake_state = fake::state();
  const std::string err = fake::written_to(platform::StdHandle::Error);
  FUZZ_CHECK(fake_state.read_capacities == records.requests(),
             "read requests " + harness::describe_requests(fake_state.read_capacities) + ", expected " +
                 harness::describe_requests(records.requests()),
             input);
  FUZZ_CHECK(fake::written_to(platform::StdHandle::Output).empty(), "the statement wrote to standard output", input);
  if (want_stop) {
    FUZZ_CHECK(ended && status == 1, "expected the run to end with status 1 by error " + std::to_string(want_error),
               input);
    FUZZ_CHECK(err == harness::report_text(want_error, harness::ReportKind::Read),
               "report " + harness::printable(err) + ", expected error " + std::to_string(want_error), input);
  } else {
    FUZZ_CHECK(!ended, "the run ended with status " + std::to_string(status) + " and report " + harness::printable(err),
               input);
    FUZZ_CHECK(err.empty(), "a report without the end of the run", input);
    const std::int32_t expected = want.stored ? want.value : untouched;
    FUZZ_CHECK(item == expected, "item " + std::to_string(item) + ", expected " + std::to_string(expected), input);
    FUZZ_CHECK(used_up, "the statement left part of its record unused", input);
  }
  return 0;
}
