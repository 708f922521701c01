#include "runtime/report_run_error.h"

#include <cstring>

#include "conio/console_unit.h"
#include "platform/platform.h"
#include "runtime/exit_program.h"
#include "runtime/process_state.h"

namespace {

// Gathers the report's pieces so that it goes out as one write request.
struct ReportText {
  char bytes[160] = {};
  std::int32_t length = 0;

  void add(const char* text) {
    std::size_t n = std::strlen(text);
    std::memcpy(bytes + length, text, n);
    length += static_cast<std::int32_t>(n);
  }

  void add_number(int number) {
    char digits[4];
    for (int i = 3; i >= 0; --i, number /= 10) digits[i] = static_cast<char>('0' + number % 10);
    std::memcpy(bytes + length, digits, sizeof digits);
    length += 4;
  }
};

const char* designation(IoStatementKind kind) {
  switch (kind) {
    case IoStatementKind::Write: return ": WRITE(";
    case IoStatementKind::Read: return ": READ(";
    case IoStatementKind::NoStatement: return "\r\n- ";
  }
  return "";
}

}  // namespace

void report_run_error(RunErrorCode code, IoStatementKind kind, const ConsoleUnit* unit) {
  ReportText report;
  report.add("\r\nrun-time error F");
  report.add_number(static_cast<int>(code));
  report.add(designation(kind));
  if (kind != IoStatementKind::NoStatement) {
    report.add(unit != nullptr ? unit->name : "");
    report.add(")\r\n- ");
  }
  report.add(run_error_message(code));
  report.add("\r\n");
  // A report that cannot be written is lost; the run ends all the same.
  platform::write_request(platform::StdHandle::Error, reinterpret_cast<const std::uint8_t*>(report.bytes),
                          report.length);
  if (terminating) platform::exit_process(exit_steps.status);
  exit_program(1);
}

void* obtain_storage(std::size_t size, RunErrorCode failure) {
  void* memory = platform::allocate_memory(size);
  if (memory == nullptr) report_run_error(failure, IoStatementKind::NoStatement, nullptr);
  return memory;
}

void release_storage(void* storage) { platform::release_memory(storage); }
