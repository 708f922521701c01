// Starts a program for which no descriptor answers as a terminal: every
// request for a terminal's mode (tcgetattr) fails with ENOTTY, so that a
// pseudo-terminal on standard input is a character device that is no
// terminal, as a serial line or another driver's device would be.
//   no_terminal_launcher PROGRAM [ARGUMENT...]
// Exits with 125 and a line on standard error when the system does not let
// it refuse the requests (no seccomp filters here).
#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Refuses ioctl with TCGETS (tcgetattr) on any descriptor; allows the rest.
bool refuse_terminal_queries() {
  const bool on_terminal = isatty(0) == 1;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ioctl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCGETS, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOTTY),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return false;
  // The filter must be seen to work on standard input when it is a terminal.
  termios mode{};
  return !on_terminal || tcgetattr(0, &mode) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 125;
  if (!refuse_terminal_queries()) {
    std::fputs("no_terminal_launcher: terminal queries cannot be refused here (seccomp)\n", stderr);
    return 125;
  }
  execv(argv[1], argv + 1);
  return 127;
}
