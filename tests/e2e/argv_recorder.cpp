// Stands in for a command interpreter: records the argument vector it was
// started with, and whether SIGPIPE reached it at its default action, into the
// file named by MATRIS_E2E_RECORD. Every field ends with a zero byte. With
// MATRIS_E2E_RECORD_SIGNALS set, two more fields follow: SIGXFSZ's action and
// which of SIGPIPE, SIGXFSZ and SIGCHLD arrived blocked.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

void write_field(std::FILE* out, const std::string& field) { std::fwrite(field.c_str(), 1, field.size() + 1, out); }

std::string action_of(int number, const char* name) {
  struct sigaction current;
  sigaction(number, nullptr, &current);
  return std::string(name) + (current.sa_handler == SIG_DFL ? "=default" : "=changed");
}

std::string blocked_signals() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  std::string names;
  for (auto [number, name] : {std::pair{SIGPIPE, "PIPE"}, std::pair{SIGXFSZ, "XFSZ"}, std::pair{SIGCHLD, "CHLD"}}) {
    if (sigismember(&mask, number) != 1) continue;
    if (!names.empty()) names += ',';
    names += name;
  }
  return std::string("blocked=").append(names);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = std::getenv("MATRIS_E2E_RECORD");
  if (!path) return 2;
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 2;
  for (int i = 0; i < argc; ++i) write_field(out, argv[i]);
  write_field(out, action_of(SIGPIPE, "SIGPIPE"));
  if (std::getenv("MATRIS_E2E_RECORD_SIGNALS")) {
    write_field(out, action_of(SIGXFSZ, "SIGXFSZ"));
    write_field(out, blocked_signals());
  }
  std::fclose(out);
  const char* code = std::getenv("MATRIS_E2E_RECORDER_EXIT");
  return code ? std::atoi(code) : 0;
}
