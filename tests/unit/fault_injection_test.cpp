// Faults injected into a whole 1..8 dialogue over the fake back end: every
// write request failing in turn with every kind of failure, every read
// ending or failing in turn, and a 0x1A line arriving with the line before
// it, from a file and through a pipe. The expectation for each request comes from the
// model of the line rules (line_rules.h), which says what each write request
// is (a record's text, a record's leading line end, the line end of an input
// statement, the pause's line end or its message, the final line end) and
// where each read happens.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "line_rules.h"
#include "printable.h"
#include "program_fixture.h"
#include "unit_support.h"

namespace {

using platform::StdHandle;
using platform::WriteFailure;
using unit::all_handles;
using unit::Handles;

using matris_test::is_output_write;
using matris_test::LineEvent;
using matris_test::Part;

const std::string crlf = "\r\n";

// The reference run by the line rules of the output records.
std::vector<LineEvent> model_run(const Handles& h) {
  return matris_test::dialogue_events(h.shared() ? matris_test::Units::Shared : matris_test::Units::Separate);
}

const std::vector<std::string>& element_lines = matris_test::kElementLines;

// One read per line, as a console delivers them and as a pipe may.
void queue_line(const std::string& line, platform::HandleKind kind) {
  fake::queue_bytes(line + (unit::is_console(kind) ? "\r\n" : "\n"));
}

void queue_reference_input(platform::HandleKind kind) {
  for (const std::string& line : element_lines) queue_line(line, kind);
  queue_line("", kind);
}

std::vector<fake::WriteRequest> writes_of(const std::vector<LineEvent>& events, std::size_t end) {
  std::vector<fake::WriteRequest> writes;
  for (std::size_t i = 0; i < end; ++i) {
    if (is_output_write(events[i])) writes.push_back({StdHandle::Output, events[i].bytes});
  }
  return writes;
}

std::string show(const std::vector<fake::WriteRequest>& writes) {
  std::string text;
  for (const fake::WriteRequest& w : writes) {
    text += (w.handle == StdHandle::Error ? "err " : w.handle == StdHandle::Output ? "out " : "in ");
    text += matris_test::printable(w.bytes) + "\n";
  }
  return text;
}

void expect_writes(const std::vector<fake::WriteRequest>& expected) {
  const std::vector<fake::WriteRequest>& actual = fake::state().writes;
  bool same = actual.size() == expected.size();
  for (std::size_t i = 0; same && i < actual.size(); ++i) {
    same = actual[i].handle == expected[i].handle && actual[i].bytes == expected[i].bytes;
  }
  EXPECT_TRUE(same) << "expected:\n" << show(expected) << "actual:\n" << show(actual);
}

using FaultInjectionTest = ProgramTest;

// The model is the run: without faults every write request is as it says.
TEST_F(FaultInjectionTest, ModelMatchesTheReferenceRun) {
  for (const Handles& h : all_handles) {
    SCOPED_TRACE(h.name);
    restart();
    unit::use_handles(h);
    queue_reference_input(h.in);
    EXPECT_EQ(run_program(), 0);
    const std::vector<LineEvent> events = model_run(h);
    expect_writes(writes_of(events, events.size()));
    EXPECT_EQ(fake::state().read_capacities.size(), 9u);
    EXPECT_TRUE(fake::state().live_blocks.empty());
  }
}

struct FailureKind {
  const char* name;
  WriteFailure failure;
  bool partial;  // half of the bytes are written before the failure; else none
};

const FailureKind failure_kinds[] = {
    {"disk full, nothing written", WriteFailure::DiskFull, false},
    {"disk full after part", WriteFailure::DiskFull, true},
    {"access denied", WriteFailure::AccessDenied, false},
    {"lock violation after part", WriteFailure::LockViolation, true},
    {"no byte written and no error", WriteFailure::None, false},
    {"other failure", WriteFailure::Other, false},
    {"other failure after part", WriteFailure::Other, true},
};

// The report that a failed write of a record's text raises, or "" for none.
std::string record_text_report(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::DiskFull:
    case WriteFailure::None: return matris_test::write_error(6422);
    case WriteFailure::AccessDenied:
    case WriteFailure::LockViolation: return matris_test::write_error(6421);
    case WriteFailure::Other: return "";
  }
  return "";
}

const char* part_name(Part part) {
  switch (part) {
    case Part::RecordText: return "record text";
    case Part::LeadingLineEnd: return "leading CR LF";
    case Part::InputLineEnd: return "CR LF of an input statement";
    case Part::PauseLineEnd: return "CR LF of the pause";
    case Part::PauseLine: return "pause line";
    case Part::FinalLineEnd: return "final CR LF";
    case Part::ElementRead:
    case Part::ReplyRead:
    case Part::Report: break;
  }
  return "?";
}

// Every write request of the run failing in turn, with every kind of failure.
TEST_F(FaultInjectionTest, EveryWriteRequestFailingInTurn) {
  for (const Handles& h : all_handles) {
    const std::vector<LineEvent> events = model_run(h);
    std::size_t request = 0;
    for (std::size_t e = 0; e < events.size(); ++e) {
      if (!is_output_write(events[e])) continue;
      const LineEvent& target = events[e];
      for (const FailureKind& kind : failure_kinds) {
        SCOPED_TRACE(std::string(h.name) + ": request " + std::to_string(request) + ", " + part_name(target.part) +
                     ", " + kind.name);
        restart();
        unit::use_handles(h);
        queue_reference_input(h.in);
        const std::size_t asked = target.bytes.size();
        const std::size_t kept = kind.partial ? asked / 2 : 0;
        fake::state().write_faults.push_back({request, static_cast<std::int32_t>(kept), kind.failure});

        const std::int32_t status = run_program();

        const std::string report = target.part == Part::RecordText ? record_text_report(kind.failure) : "";
        std::vector<fake::WriteRequest> expected;
        if (report.empty()) {
          // Ignored: the request keeps what it wrote and the dialogue goes on as before.
          expected = writes_of(events, events.size());
          expected[request].bytes.resize(kept);
          EXPECT_EQ(status, 0);
          EXPECT_TRUE(fake::state().live_blocks.empty());
        } else {
          // Every earlier write intact; then the report; then the line end
          // that termination owes when the line was open before this record.
          expected = writes_of(events, e + 1);
          expected[request].bytes.resize(kept);
          expected.push_back({StdHandle::Error, report});
          if (target.line_open) expected.push_back({StdHandle::Output, crlf});
          EXPECT_EQ(status, 1);
        }
        expect_writes(expected);
      }
      ++request;
    }
  }
}

struct ReadFault {
  const char* name;
  fake::ReadStep step;
  bool console_only;           // only a console can deliver it
  int number;                  // the report it raises, at an element or at the pause
  std::size_t rest_reads = 0;  // reads that drop the rest of the line before the report
};

const ReadFault read_faults[] = {
    {"end of file", {fake::ReadStep::Kind::EndOfFile, {}}, false, 6501},
    {"failed read", {fake::ReadStep::Kind::Failure, {}}, false, 6500},
    {"Ctrl+Z before the line end", {fake::ReadStep::Kind::Bytes, "\x1a\r\n"}, false, 6501},
    {"console line overflowing the buffer",
     {fake::ReadStep::Kind::Bytes, std::string(140, '7') + "\r\n"},
     true,
     6407,
     1},
};

struct ReportFailure {
  const char* name;
  bool fails;
  WriteFailure failure;
};

// A report that cannot be written is lost, and the run ends all the same.
const ReportFailure report_failures[] = {
    {"report written", false, WriteFailure::None},           {"report on a full disk", true, WriteFailure::DiskFull},
    {"report refused", true, WriteFailure::AccessDenied},    {"report writing nothing", true, WriteFailure::None},
    {"report failing otherwise", true, WriteFailure::Other},
};

// Every read of the run ending or failing in turn: at each element and at the pause.
TEST_F(FaultInjectionTest, EveryReadEndingOrFailingInTurn) {
  for (const Handles& h : all_handles) {
    const std::vector<LineEvent> events = model_run(h);
    std::size_t read = 0;  // reads before this one, one per line
    for (std::size_t e = 0; e < events.size(); ++e) {
      const LineEvent& at = events[e];
      if (is_output_write(at)) continue;
      const bool at_pause = at.part == Part::ReplyRead;
      for (const ReadFault& fault : read_faults) {
        if (fault.console_only && !unit::is_console(h.in)) continue;
        // The pause reads a console reply of its own, past the record checks.
        if (at_pause && fault.console_only) continue;
        for (const ReportFailure& rf : report_failures) {
          const bool console_reply = at_pause && unit::is_console(h.in);
          if (console_reply && rf.fails) continue;  // no report to fail
          SCOPED_TRACE(std::string(h.name) + ": " + fault.name + " at " +
                       (at_pause ? std::string("the pause") : "element " + std::to_string(read + 1)) + ", " + rf.name);
          restart();
          unit::use_handles(h);
          for (std::size_t i = 0; i < read; ++i) queue_line(element_lines[i], h.in);
          fake::state().reads.push_back(fault.step);

          std::vector<fake::WriteRequest> expected = writes_of(events, e);
          const std::size_t report_request = expected.size();
          if (rf.fails) fake::state().write_faults.push_back({report_request, 0, rf.failure});

          const std::int32_t status = run_program();

          if (console_reply) {
            // A console reply that ends or fails is an empty reply.
            EXPECT_EQ(status, 0);
            expect_writes(writes_of(events, events.size()));
            continue;
          }
          const std::string report =
              matris_test::report(fault.number, at_pause ? matris_test::Kind::Write : matris_test::Kind::Read);
          expected.push_back({StdHandle::Error, rf.fails ? "" : report});
          if (at.line_open) expected.push_back({StdHandle::Output, crlf});
          EXPECT_EQ(status, 1);
          expect_writes(expected);
          EXPECT_EQ(fake::state().read_capacities.size(), read + 1 + fault.rest_reads);
          EXPECT_TRUE(fake::state().reads.empty());
          EXPECT_EQ(fake::state().writes[report_request].reads_made, read + 1 + fault.rest_reads);
        }
      }
      ++read;
    }
  }
}

// A 0x1A line that arrives in the read of the line before it. From a file
// that read's third-last byte is 0x1A: the statement that makes the read
// reports the end of the file, before it takes a value. Through a pipe each
// line is a record of its own: the statement that would read the 0x1A line
// reports it, as at a console, and the line before is read as usual.
TEST_F(FaultInjectionTest, CtrlZLineInTheReadOfTheLineBeforeIt) {
  for (const Handles& h : all_handles) {
    if (unit::is_console(h.in)) continue;
    const std::vector<LineEvent> events = model_run(h);
    std::vector<std::size_t> reads;  // the events that read a line, in order
    for (std::size_t e = 0; e < events.size(); ++e) {
      if (!is_output_write(events[e])) reads.push_back(e);
    }
    // Line k (from 0) is the 0x1A line, the last one being the pause's.
    for (std::size_t k = 1; k < reads.size(); ++k) {
      const std::size_t at = reads[h.in == platform::HandleKind::Stream ? k : k - 1];
      const bool at_pause = events[at].part == Part::ReplyRead;
      SCOPED_TRACE(std::string(h.name) + ": the 0x1A line after line " + std::to_string(k) + ", reported at " +
                   (at_pause ? std::string("the pause")
                             : "element " + std::to_string(h.in == platform::HandleKind::Stream ? k + 1 : k)));
      restart();
      unit::use_handles(h);
      for (std::size_t i = 0; i + 1 < k; ++i) queue_line(element_lines[i], h.in);
      fake::queue_bytes(element_lines[k - 1] + "\n\x1a\r\n");

      const std::int32_t status = run_program();

      std::vector<fake::WriteRequest> expected = writes_of(events, at);
      expected.push_back(
          {StdHandle::Error, matris_test::report(6501, at_pause ? matris_test::Kind::Write : matris_test::Kind::Read)});
      if (events[at].line_open) expected.push_back({StdHandle::Output, crlf});
      EXPECT_EQ(status, 1);
      expect_writes(expected);
      EXPECT_EQ(fake::state().read_capacities.size(), k);
    }
  }
}

}  // namespace
