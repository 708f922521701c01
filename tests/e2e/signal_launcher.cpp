// Starts a program the way an odd caller would: with some signals blocked
// and some ignored, both of which the program inherits across exec.
//   signal_launcher BLOCKED IGNORED PROGRAM [ARGUMENT...]
// BLOCKED and IGNORED are comma-separated lists of PIPE, XFSZ, CHLD and HUP,
// or "-" for none.
#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

int signal_named(const std::string& name) {
  if (name == "PIPE") return SIGPIPE;
  if (name == "XFSZ") return SIGXFSZ;
  if (name == "CHLD") return SIGCHLD;
  if (name == "HUP") return SIGHUP;
  return 0;
}

// Calls `use` on each signal of the list; false on an unknown name.
template <typename Use>
bool each_signal(const char* list, Use use) {
  std::string names = list;
  if (names == "-") return true;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = names.find(',', start);
    int number = signal_named(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (number == 0) return false;
    use(number);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 125;
  sigset_t blocked;
  sigemptyset(&blocked);
  if (!each_signal(argv[1], [&](int s) { sigaddset(&blocked, s); })) return 125;
  if (!each_signal(argv[2], [](int s) { std::signal(s, SIG_IGN); })) return 125;
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  execv(argv[3], argv + 3);
  return 127;
}
