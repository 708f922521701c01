// Stands in for a command interpreter: records the argument vector it was
// started with, and whether SIGPIPE reached it at its default action, into the
// file named by MATRIS_E2E_RECORD. Every field ends with a zero byte.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* path = std::getenv("MATRIS_E2E_RECORD");
  if (!path) return 2;
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 2;
  for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
  struct sigaction current;
  sigaction(SIGPIPE, nullptr, &current);
  const char* sigpipe = current.sa_handler == SIG_DFL ? "SIGPIPE=default" : "SIGPIPE=changed";
  std::fwrite(sigpipe, 1, std::strlen(sigpipe) + 1, out);
  std::fclose(out);
  const char* code = std::getenv("MATRIS_E2E_RECORDER_EXIT");
  return code ? std::atoi(code) : 0;
}
