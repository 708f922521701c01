#include "program_harness.h"

#include <cstdio>
#include <cstdlib>

#include "conio/console_unit.h"
#include "process_reset.h"
#include "runtime/run_error_code.h"

namespace harness {

void fail(const std::string& what, const std::string& input) {
  std::fprintf(stderr, "\n*** check failed: %s\n*** input: %s\n", what.c_str(), input.c_str());
  std::abort();
}

std::string printable(const std::string& bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string shown = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      shown.push_back(static_cast<char>(c));
    } else {
      shown += "\\x";
      shown.push_back(hex[c >> 4]);
      shown.push_back(hex[c & 15]);
    }
  }
  return shown + "\"";
}

void reset_program(bool stdin_device, bool stdout_device) {
  fake::reset();
  fake::state().stdin_is_device = stdin_device;
  fake::state().stdout_is_device = stdout_device;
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
  for (RunErrorCode code : all_run_error_codes) {
    if (static_cast<int>(code) != number) continue;
    std::string text = "\r\nrun-time error F" + std::to_string(number);
    switch (kind) {
      case ReportKind::Read: text += ": READ(CON)\r\n- "; break;
      case ReportKind::Write: text += ": WRITE(CON)\r\n- "; break;
      case ReportKind::None: text += "\r\n- "; break;
    }
    return text + run_error_message(code) + "\r\n";
  }
  return {};
}

bool single_report(const std::string& err, int& number, ReportKind& kind) {
  for (RunErrorCode code : all_run_error_codes) {
    for (ReportKind k : {ReportKind::Read, ReportKind::Write, ReportKind::None}) {
      if (err == report_text(static_cast<int>(code), k)) {
        number = static_cast<int>(code);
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
