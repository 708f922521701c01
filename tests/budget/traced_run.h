// Runs the built program under strace with its standard handles on files,
// pipes or a pseudo-terminal, and hands back every system call it made.
#pragma once

#include <string>
#include <vector>

namespace matris_budget {

// Where standard input comes from and standard output goes to.
enum class Handle { File, Pipe, Terminal };

struct Arrangement {
  Handle in;
  Handle out;
};

// One system call as strace logged it.
struct Syscall {
  std::string name;     // "write", "read", "ioctl", ...
  std::string args;     // the raw argument text between the parentheses
  long first_arg = -1;  // the first argument when it is a number (the descriptor)
  std::string bytes;    // read and write: the bytes transferred, decoded
  long capacity = -1;   // read and write: the count asked for
  long result = 0;      // the return value (0 when strace shows "?")
};

struct TracedRun {
  std::vector<Syscall> calls;  // every call of the program's process, in order
  int exit_code = -1;          // the status strace passes on from the program
  std::string problem;         // non-empty when the run could not be made
};

// The strace found on PATH, or an empty string.
std::string find_strace();

// Empty when strace can trace a process here; otherwise why it cannot.
std::string strace_unusable(const std::string& strace);

// Runs `program` under strace in the arrangement, feeding it `input`
// (typed on the terminal, or the contents of the file or pipe).
TracedRun traced_run(const std::string& strace, const std::string& program, Arrangement arrangement,
                     const std::string& input);

}  // namespace matris_budget
