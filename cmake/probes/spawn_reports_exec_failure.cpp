// Exits with 0 when posix_spawn reports that the program it was to start
// cannot be started (here: a path that does not exist), as glibc does by
// sharing the child's memory until the exec; with 1 when it reports a
// started child instead, whose exec then failed unseen.
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main() {
  char name[] = "/nonexistent/matris-probe";
  char* argv[] = {name, nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, name, nullptr, nullptr, argv, environ) != 0) return 0;
  int status = 0;
  waitpid(child, &status, 0);
  return 1;
}
