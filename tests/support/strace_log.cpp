#include "strace_log.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace matris_test {
namespace {

// Decodes the \xHH escapes of a string argument, starting at the opening
// quote; `at` is left behind the closing quote.
std::string decode_string(const std::string& text, std::size_t& at) {
  std::string bytes;
  if (at >= text.size() || text[at] != '"') return bytes;
  ++at;
  while (at + 3 < text.size() && text[at] == '\\' && text[at + 1] == 'x') {
    bytes.push_back(static_cast<char>(std::strtol(text.substr(at + 2, 2).c_str(), nullptr, 16)));
    at += 4;
  }
  if (at < text.size() && text[at] == '"') ++at;
  return bytes;
}

// Where the call's name starts: with -f a line may start with the process id.
std::size_t name_start(const std::string& raw) {
  std::size_t at = 0;
  while (at < raw.size() && std::isdigit(static_cast<unsigned char>(raw[at])) != 0) ++at;
  if (at == 0 || at == raw.size() || raw[at] != ' ') return 0;
  while (at < raw.size() && raw[at] == ' ') ++at;
  return at;
}

bool is_name(const std::string& name) {
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
  }
  return true;
}

// The transferred bytes and the count asked for of a read or a write.
void decode_transfer(Syscall& call) {
  std::size_t quote = call.args.find('"');
  if (quote == std::string::npos) return;
  call.bytes = decode_string(call.args, quote);
  const std::size_t comma = call.args.rfind(", ");
  if (comma != std::string::npos) call.capacity = std::strtol(call.args.c_str() + comma + 2, nullptr, 10);
}

bool parse_line(const std::string& raw, Syscall& call) {
  const std::size_t at = name_start(raw);
  const std::size_t open = raw.find('(', at);
  if (open == std::string::npos || open == at) return false;
  call = Syscall{};
  call.name = raw.substr(at, open - at);
  if (!is_name(call.name)) return false;
  std::size_t close = raw.rfind(") = ");
  if (close == std::string::npos) close = raw.rfind(')');
  if (close == std::string::npos || close < open) return false;
  call.args = raw.substr(open + 1, close - open - 1);
  const std::size_t result_at = raw.find(" = ", close);
  if (result_at != std::string::npos) call.result = std::strtol(raw.c_str() + result_at + 3, nullptr, 10);
  char* end = nullptr;
  const long first = std::strtol(call.args.c_str(), &end, 10);
  if (end != call.args.c_str() && (*end == ',' || *end == 0)) call.first_arg = first;
  if (call.name == "read" || call.name == "write") decode_transfer(call);
  return true;
}

}  // namespace

std::vector<Syscall> parse_strace_log(const std::string& log) {
  std::vector<Syscall> calls;
  std::istringstream lines(log);
  Syscall call;
  for (std::string line; std::getline(lines, line);) {
    if (parse_line(line, call)) calls.push_back(call);
  }
  return calls;
}

}  // namespace matris_test
