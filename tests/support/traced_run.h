// A run of the program under strace, with every system call it made.
#pragma once

#include <string>
#include <vector>

#include "program_runner.h"
#include "strace_log.h"

namespace matris_test {

struct TracedRun {
  RunResult run;               // the run; its exit status is the program's, passed on by strace
  std::vector<Syscall> calls;  // every call of the program's processes, in order
  std::string problem;         // non-empty when the run could not be made or traced
};

// The strace found on PATH, or an empty string.
std::string find_strace();

// Empty when `strace` can trace a process here; otherwise why it cannot.
std::string strace_unusable(const std::string& strace);

// Runs `request` under `strace`, following its children, every string
// argument in full and in \x escapes.
TracedRun run_traced(const std::string& strace, RunRequest request);

}  // namespace matris_test
