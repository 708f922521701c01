// Starts a child that ends itself with SIGQUIT at its default action, writing
// nothing, and exits with 0 when the child ended so. Any output seen from the
// run is the one that runs it speaking (an emulator's report of the signal).
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main() {
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::signal(SIGQUIT, SIG_DFL);
    std::raise(SIGQUIT);
    _exit(3);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return 2;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT ? 0 : 1;
}
