// Fuzz target: the whole input path. Arbitrary bytes become standard input
// of the complete program (start_up over the in-memory back end), either as
// a redirected stream or split into typed console lines, and the outcome is
// compared with the model of the dialogue.
//
// Input layout: the first byte chooses the arrangement, the rest is the input.
//   bit 0     standard input is a console: the bytes are split at each LF
//             into lines; each line loses a CR before its LF and arrives as
//             one step ending in CR LF, read 132 bytes at a time
//   bit 1     standard output is a console
//   bit 2     after the input, a read fails instead of meeting the end
//   bits 3-7  console: bit 3 keeps lines longer than 130 bytes whole (else
//             they are cut to 130), bit 4 puts a read aborted by an
//             interrupt before each line
//             redirected: k = 0 delivers the bytes as a regular file does,
//             132 to a read; otherwise as a pipe written in pieces, whose
//             lengths are the next k bytes (each plus 1), used in turn
//
// The model decides every input, so the checks are exact: status 0 with the
// product rows on standard output equal to the model's product, no report,
// the command run from the pause exactly the model's (or none), and all
// storage released; or status 1 with exactly one report on standard error
// whose number is the model's and which names READ(CON) during an element,
// WRITE(CON) at the pause, no product written when an element failed, and no
// storage left but the matrix being read. In both cases the element prompts
// written are the statements the model began, and the read requests, their
// number and capacities, are the model's, so nothing is read past the
// input. Value texts longer than the 259 bytes the value buffer holds are
// expected to convert as the whole text would (the program's own rule for
// long texts).
//
// A pipe written in pieces must give what the same pipe written at once
// gives: the same status, report, product and command, for every input,
// Ctrl+Z bytes and a failing last read included. Its records are its lines,
// however the reads fall.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogue/run_matrix_dialogue.h"
#include "program_harness.h"
#include "runtime/start_up.h"

namespace {

constexpr std::size_t longest_console_line = 130;
const std::string interpreter = "/bin/sh";

struct Arrangement {
  model::Source stdin_source = model::Source::File;
  bool stdout_console;
  std::deque<model::Step> script;
  std::deque<model::Step> in_one_read;  // a pipe in pieces: the same bytes written at once
  bool compare_with_one_read = false;
  std::string description;
};

void arrange_console(Arrangement& a, std::uint8_t mode, const std::string& bytes, std::string& shown) {
  const bool whole_lines = (mode & 8) != 0;
  const bool aborted_first = (mode & 16) != 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    std::size_t end = lf == std::string::npos ? bytes.size() : lf;
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!whole_lines) line = line.substr(0, longest_console_line);
    line += "\r\n";
    if (aborted_first) a.script.push_back({model::Step::Kind::Aborted, {}});
    a.script.push_back({model::Step::Kind::Bytes, line});
    shown += " " + harness::printable(line);
    start = end + 1;
  }
}

void arrange_redirected(Arrangement& a, std::uint8_t mode, const std::string& all, std::string& shown) {
  const std::size_t cuts = mode >> 3;
  const std::string lengths = all.substr(0, cuts);
  const std::string bytes = all.substr(lengths.size());
  if (bytes.empty()) return;
  a.in_one_read.push_back({model::Step::Kind::Bytes, bytes});
  if (lengths.empty()) {
    a.script = a.in_one_read;
    shown = " " + harness::printable(bytes);
    return;
  }
  a.stdin_source = model::Source::Pipe;
  std::size_t turn = 0;
  for (std::size_t at = 0; at < bytes.size(); ++turn) {
    std::size_t length = static_cast<std::uint8_t>(lengths[turn % lengths.size()]) + 1u;
    std::string piece = bytes.substr(at, length);
    a.script.push_back({model::Step::Kind::Bytes, piece});
    shown += " " + harness::printable(piece);
    at += piece.size();
  }
  a.compare_with_one_read = true;
}

Arrangement arrange(const std::uint8_t* data, std::size_t size) {
  Arrangement a{};
  const std::uint8_t mode = size > 0 ? data[0] : 0;
  const std::string bytes = size > 0 ? std::string(reinterpret_cast<const char*>(data + 1), size - 1) : std::string();
  const bool stdin_console = (mode & 1) != 0;
  a.stdout_console = (mode & 2) != 0;
  std::string shown;
  if (stdin_console) {
    a.stdin_source = model::Source::Console;
    arrange_console(a, mode, bytes, shown);
  } else {
    arrange_redirected(a, mode, bytes, shown);
  }
  if ((mode & 4) != 0) {
    a.script.push_back({model::Step::Kind::Failure, {}});
    a.in_one_read.push_back({model::Step::Kind::Failure, {}});
  }
  a.description = std::string(stdin_console                           ? "console lines"
                              : a.stdin_source == model::Source::Pipe ? "a pipe written in pieces"
                                                                      : "a regular file") +
                  (a.stdout_console ? ", console output" : ", redirected output") +
                  (stdin_console && (mode & 8) != 0 ? ", long lines whole" : "") +
                  (stdin_console && (mode & 16) != 0 ? ", each line after an aborted read" : "") +
                  ((mode & 4) != 0 ? ", then a failing read" : ", then the end") + ":" + shown;
  return a;
}

// The element prompts written: one per input statement begun.
int prompts_in(const std::string& out) {
  int count = 0;
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      const std::string prompt = matris_test::prompt(i, j);
      for (std::size_t at = out.find(prompt); at != std::string::npos; at = out.find(prompt, at + prompt.size())) {
        ++count;
      }
    }
  }
  return count;
}

// A right-aligned integer field: blanks, then an optional minus and digits.
bool field_value(const std::string& field, std::int32_t& value) {
  std::size_t at = field.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  bool negative = field[at] == '-';
  if (negative) ++at;
  if (at == field.size()) return false;
  std::int64_t magnitude = 0;
  for (; at < field.size(); ++at) {
    if (field[at] < '0' || field[at] > '9') return false;
    magnitude = magnitude * 10 + (field[at] - '0');
    if (magnitude > 2147483648) return false;
  }
  std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > 2147483647) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

// The two product rows after the heading: "[", an 11-column field, a
// 12-column field, "]".
bool product_rows(const std::string& out, std::int32_t (&product)[2][2]) {
  const std::string heading = matris_test::kProductTitle + "\r\n";
  std::size_t at = out.find(heading);
  if (at == std::string::npos) return false;
  at += heading.size();
  for (auto& row : product) {
    std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) return false;
    std::string line = out.substr(at, end - at);
    if (line.size() != 25 || line.front() != '[' || line.back() != ']') return false;
    if (!field_value(line.substr(1, 11), row[0]) || !field_value(line.substr(12, 12), row[1])) return false;
    at = end + 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4000) return -1;
  const Arrangement a = arrange(data, size);
  const std::string& input = a.description;
  const model::DialogueOutcome want = model::run_dialogue(a.script, a.stdin_source, a.stdout_console);
  if (a.compare_with_one_read) {
    const model::DialogueOutcome one = model::run_dialogue(a.in_one_read, a.stdin_source, a.stdout_console);
    FUZZ_CHECK(want.status == one.status && want.error == one.error && want.command == one.command &&
                   want.statements_begun == one.statements_begun,
               "in pieces: status " + std::to_string(want.status) + ", error " + std::to_string(want.error) +
                   "; at once: status " + std::to_string(one.status) + ", error " + std::to_string(one.error),
               input);
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        FUZZ_CHECK(want.product[i][j] == one.product[i][j], "in pieces, another product than at once", input);
      }
    }
  }

  harness::reset_program(a.stdin_source, a.stdout_console);
  harness::script_reads(a.script);
  // The interpreter exists and runs whatever it is given.
  fake::state().existing_files.insert(interpreter);
  fake::state().spawn_results[interpreter] = {platform::SpawnFailure::None, 0};
  std::int32_t status = -1;
  try {
    start_up(run_matrix_dialogue);
  } catch (const fake::ProcessExit& exit) {
    status = exit.status;
  }

  const fake::State& fake_state = fake::state();
  const std::string out = fake::written_to(platform::StdHandle::Output);
  const std::string err = fake::written_to(platform::StdHandle::Error);
  FUZZ_CHECK(status == want.status,
             "status " + std::to_string(status) + ", expected " + std::to_string(want.status) + "; report " +
                 harness::printable(err),
             input);
  FUZZ_CHECK(fake_state.read_capacities == want.requests,
             "read requests " + harness::describe_requests(fake_state.read_capacities) + ", expected " +
                 harness::describe_requests(want.requests),
             input);
  FUZZ_CHECK(prompts_in(out) == want.statements_begun,
             std::to_string(prompts_in(out)) + " element prompts, expected " + std::to_string(want.statements_begun),
             input);
  if (want.status == 0) {
    FUZZ_CHECK(err.empty(), "a report in a completed run: " + harness::printable(err), input);
    std::int32_t product[2][2] = {};
    FUZZ_CHECK(product_rows(out, product), "no product rows in the output", input);
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        FUZZ_CHECK(product[i][j] == want.product[i][j],
                   "product element (" + std::to_string(i + 1) + "," + std::to_string(j + 1) + ") " +
                       std::to_string(product[i][j]) + ", expected " + std::to_string(want.product[i][j]),
                   input);
      }
    }
    if (want.command) {
      FUZZ_CHECK(fake_state.spawns.size() == 1, "expected the command " + harness::printable(*want.command), input);
      FUZZ_CHECK(fake_state.spawns[0].command_text == *want.command,
                 "command " + harness::printable(fake_state.spawns[0].command_text) + ", expected " +
                     harness::printable(*want.command),
                 input);
    } else {
      FUZZ_CHECK(fake_state.spawns.empty(),
                 "a command ran: " + harness::printable(fake_state.spawns.front().command_text), input);
    }
    FUZZ_CHECK(fake_state.live_blocks.empty(), "storage not released at the end", input);
  } else {
    const harness::ReportKind kind = want.error_names_read ? harness::ReportKind::Read : harness::ReportKind::Write;
    FUZZ_CHECK(err == harness::report_text(want.error, kind),
               "report " + harness::printable(err) + ", expected error " + std::to_string(want.error) +
                   (want.error_names_read ? " with READ(CON)" : " with WRITE(CON)"),
               input);
    FUZZ_CHECK(fake_state.spawns.empty(), "a command ran in a failed run", input);
    if (want.error_names_read) {
      FUZZ_CHECK(out.find(matris_test::kProductTitle) == std::string::npos, "a product after a failed element", input);
    }
    FUZZ_CHECK(fake_state.live_blocks.size() == (want.matrix_held ? 1u : 0u),
               std::to_string(fake_state.live_blocks.size()) + " blocks of storage held at the end", input);
  }
  return 0;
}
