// The system calls of a log that `strace -xx` wrote (with or without -f).
#pragma once

#include <string>
#include <vector>

namespace matris_test {

// One system call as strace logged it.
struct Syscall {
  std::string name;     // "write", "read", "ioctl", ...
  std::string args;     // the raw argument text between the parentheses
  long first_arg = -1;  // the first argument when it is a number (the descriptor)
  std::string bytes;    // read and write: the bytes transferred, decoded
  long capacity = -1;   // read and write: the count asked for
  long result = 0;      // the return value (0 when strace shows "?")
};

// Every call of `log`, in order; lines that are not calls are passed over.
std::vector<Syscall> parse_strace_log(const std::string& log);

}  // namespace matris_test
