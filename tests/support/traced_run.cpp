#include "traced_run.h"

#include "temp_dir.h"

namespace matris_test {

std::string find_strace() { return find_on_path("strace"); }

std::string strace_unusable(const std::string& strace) {
  RunRequest probe;
  probe.in = StdinKind::DevNull;
  probe.out = StdoutKind::DevNull;
  probe.command = {strace, "-qq", "-o", "/dev/null", "/bin/true"};
  const RunResult run = run_matris(probe);
  if (run.setup_error.empty() && run.exited && run.exit_code == 0) return "";
  return strace + " cannot trace a process here (is ptrace permitted?) " + run.setup_error + run.err;
}

TracedRun run_traced(const std::string& strace, RunRequest request) {
  TempDir dir;
  const std::string log = dir.file("trace");
  const std::vector<std::string> tracer = {strace, "-f",    "-qq", "-e", "signal=none", "-xx",
                                           "-s",   "65536", "-o",  log,  "--"};
  request.prefix.insert(request.prefix.begin(), tracer.begin(), tracer.end());
  TracedRun traced;
  traced.run = run_matris(request);
  traced.calls = parse_strace_log(read_file(log));
  if (!traced.run.setup_error.empty()) {
    traced.problem = traced.run.setup_error;
  } else if (traced.run.timed_out) {
    traced.problem = "the traced run did not end within " + std::to_string(request.timeout_seconds) + " seconds";
  } else if (traced.calls.empty()) {
    traced.problem = "strace logged nothing: " + traced.run.err;
  }
  return traced;
}

}  // namespace matris_test
