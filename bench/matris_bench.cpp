// Measures the program against the floor of what it does, side by side in one
// run, and prints ratios:
//   - a whole redirected 1..8 dialogue, start to exit, against a minimal C
//     program that makes the same write requests and exits (built here and
//     linked as PROGRAM is: dynamically against the C library by default,
//     statically for a MATRIS_STATIC build);
//   - the peak resident memory of those two runs;
//   - scanning redirected input: the first value behind 1, 10 and 100 MB of
//     empty lines, against `dd bs=132` reading the same file to /dev/null
//     and against a C loop that makes the 132-byte reads alone;
//   - the size of the program file.
//
// Usage: matris_bench PROGRAM WORK_DIR [RUNS]
// The write requests of the minimal program are taken from one traced run of
// PROGRAM (strace), so it makes exactly the requests PROGRAM makes.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "expected_bytes.h"
#include "program_runner.h"
#include "temp_dir.h"
#include "traced_run.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "matris_bench: %s\n", message.c_str());
  std::exit(2);
}

using matris_test::RunRequest;
using matris_test::RunResult;
using matris_test::StdinKind;
using matris_test::StdoutKind;

struct Run {
  double seconds = 0;
  int status = -1;
};

// A run of argv with standard input from the file `input`, in the work
// directory `dir`; standard error is kept to show why a run failed.
RunRequest request_of(const std::vector<std::string>& argv, const std::string& input, const std::string& dir) {
  RunRequest request;
  request.command = argv;
  request.in = StdinKind::File;
  request.stdin_file = input;
  request.out = StdoutKind::DevNull;
  request.cwd = dir;
  request.timeout_seconds = 60;
  return request;
}

RunResult checked(const RunRequest& request) {
  RunResult result = matris_test::run_matris(request);
  if (!result.setup_error.empty()) fail("cannot start " + request.command[0] + ": " + result.setup_error);
  if (result.timed_out) fail(request.command[0] + " did not end in time");
  if (!result.err.empty()) std::fprintf(stderr, "%s", result.err.c_str());
  return result;
}

// Runs argv with standard input from `input` and standard output to
// /dev/null, timed from its start to its reaped exit.
Run run(const std::vector<std::string>& argv, const std::string& input, const std::string& dir) {
  RunResult result = checked(request_of(argv, input, dir));
  return {result.seconds, result.exited ? result.exit_code : 128 + result.signal};
}

// What argv writes on standard output with standard input from `input`.
std::string output_of(const std::vector<std::string>& argv, const std::string& input, const std::string& dir) {
  RunRequest request = request_of(argv, input, dir);
  request.out = StdoutKind::File;
  return checked(request).out;
}

int system_quiet(const std::string& command) { return std::system(command.c_str()); }

long file_size(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

void write_file(const std::string& path, const std::string& bytes) {
  matris_test::write_file(path, bytes);
  if (file_size(path) != static_cast<long>(bytes.size())) fail("cannot write " + path);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The write requests on standard output of one traced run, in order.
std::vector<std::string> traced_writes(const std::string& program, const std::string& input, const std::string& dir) {
  const std::string strace = matris_test::find_strace();
  if (strace.empty()) fail("the traced run needs strace (Debian package strace)");
  matris_test::TracedRun traced = matris_test::run_traced(strace, request_of({program}, input, dir));
  if (!traced.problem.empty() || traced.run.exit_code != 0) fail("the traced run failed: " + traced.problem);
  std::vector<std::string> writes;
  for (const matris_test::Syscall& call : traced.calls) {
    if (call.name == "write" && call.first_arg == 1) writes.push_back(call.bytes);
  }
  if (writes.empty()) fail("no write requests in the traced run");
  return writes;
}

// A C program that makes `writes` as its write requests and exits with 0.
std::string floor_source(const std::vector<std::string>& writes) {
  std::string c = "#include <unistd.h>\nint main(void) {\n";
  char hex[8];
  for (const std::string& w : writes) {
    c += "  write(1, \"";
    for (unsigned char b : w) {
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      c += hex;
    }
    c += "\", " + std::to_string(w.size()) + ");\n";
  }
  c += "  return 0;\n}\n";
  return c;
}

// A program without an interpreter (the dynamic loader) is statically linked.
bool is_static(const std::string& path) {
  std::string command = "readelf -lW '" + path + "' 2>/dev/null | grep -q INTERP";
  return system_quiet(command) != 0;
}

enum class Link { Dynamic, Static };

// Builds a C program from `source_text`, linked as the program measured is:
// dynamically against the C library, or statically.
std::string build_c(const std::string& source_text, const std::string& name, const std::string& dir, Link link,
                    std::string& how) {
  std::string source = dir + "/" + name + ".c";
  std::string binary = dir + "/" + name;
  write_file(source, source_text);
  std::string flags = link == Link::Static ? "-O2 -static" : "-O2";
  if (system_quiet("cc " + flags + " -o '" + binary + "' '" + source + "'") != 0) fail("cannot build " + source);
  how = "cc " + flags;
  return binary;
}

// Reads standard input to its end in 132-byte requests and nothing else.
const char* const reader_source =
    "#include <unistd.h>\n"
    "int main(void) {\n"
    "  char record[132];\n"
    "  while (read(0, record, sizeof record) > 0) {\n"
    "  }\n"
    "  return 0;\n"
    "}\n";

// The peak resident memory (VmHWM, KiB) of one run of argv, read from
// /proc at the moment the process exits. ru_maxrss cannot serve here: it
// also counts the pages of the process that spawned the program, as they
// stood before the exec.
long peak_memory_kib(const std::vector<std::string>& argv, const std::string& input, const std::string& dir) {
  RunRequest request = request_of(argv, input, dir);
  request.peak_memory = true;
  const RunResult result = checked(request);
  if (result.peak_memory_kib < 0) fail("no VmHWM for " + argv[0]);
  return result.peak_memory_kib;
}

std::string dialogue_input() { return matris_test::kReferenceInput; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: matris_bench PROGRAM WORK_DIR [RUNS]");
  // Absolute, since every run starts in the work directory.
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const std::string dir = std::filesystem::absolute(argv[2]).string();
  const int runs = argc > 3 ? std::atoi(argv[3]) : 500;
  std::filesystem::create_directories(dir);

  const std::string input = dir + "/dialogue.in";
  write_file(input, dialogue_input());
  std::string floor_how;
  const std::vector<std::string> writes = traced_writes(program, input, dir);
  const Link link = is_static(program) ? Link::Static : Link::Dynamic;
  const std::string floor = build_c(floor_source(writes), "floor", dir, link, floor_how);
  std::string reader_how;
  const std::string reader = build_c(reader_source, "reader", dir, link, reader_how);

  // Both must print the same bytes, or the comparison means nothing.
  Run check = run({program}, input, dir);
  if (check.status != 0) fail("the dialogue did not end with status 0");
  if (output_of({program}, input, dir) != output_of({floor}, input, dir))
    fail("the minimal program prints other bytes");

  std::printf("matris benchmark: %s (%s), %ld bytes\n", program.c_str(),
              is_static(program) ? "statically linked" : "dynamically linked", file_size(program));
  std::printf("floor: a C program making the same %zu write requests (%s), %ld bytes\n\n", writes.size(),
              floor_how.c_str(), file_size(floor));

  // Whole dialogue, interleaved so that both see the same machine state.
  std::vector<double> matris_times, floor_times, ratios;
  for (int i = 0; i < runs; ++i) {
    Run f = run({floor}, input, dir);
    Run m = run({program}, input, dir);
    if (m.status != 0) fail("a dialogue run failed");
    floor_times.push_back(f.seconds);
    matris_times.push_back(m.seconds);
    ratios.push_back(m.seconds / f.seconds);
  }
  std::printf("whole redirected 1..8 dialogue, %d runs each:\n", runs);
  std::printf("  time         matris %8.1f us   floor %8.1f us   median ratio %.2fx (target 1.30x)\n",
              median(matris_times) * 1e6, median(floor_times) * 1e6, median(ratios));
  // Peak memory, each read at the exit of a run of its own.
  std::vector<double> matris_rss, floor_rss;
  for (int i = 0; i < 20; ++i) {
    floor_rss.push_back(static_cast<double>(peak_memory_kib({floor}, input, dir)));
    matris_rss.push_back(static_cast<double>(peak_memory_kib({program}, input, dir)));
  }
  double rss_m = median(matris_rss), rss_f = median(floor_rss);
  std::printf("  peak memory  matris %8.0f KiB  floor %8.0f KiB  ratio %.2fx (target 1.50x)\n\n", rss_m, rss_f,
              rss_m / rss_f);

  // Scanning: the first value behind N MB of empty lines, then the rest.
  std::printf(
      "scanning redirected input (first value behind empty lines), best of 5, target within 1.50x of dd;\n"
      "  dd also writes every block to /dev/null; reads alone: a C loop of 132-byte reads (%s)\n",
      reader_how.c_str());
  std::printf("  %9s %12s %12s %8s %12s %8s %12s %9s\n", "input", "matris", "dd bs=132", "ratio", "reads alone",
              "ratio", "matris/MB", "vs 1 MB");
  const int sizes_mb[] = {1, 10, 100};
  double per_mb_first = 0;
  for (int mb : sizes_mb) {
    std::string path = dir + "/scan.in";
    {
      std::string blank(static_cast<std::size_t>(mb) << 20, '\n');
      write_file(path, blank + dialogue_input());
    }
    double best_m = 1e9, best_d = 1e9, best_r = 1e9;
    for (int i = 0; i < 5; ++i) {
      Run d = run({"dd", "if=" + path, "of=/dev/null", "bs=132", "status=none"}, "/dev/null", dir);
      Run r = run({reader}, path, dir);
      Run m = run({program}, path, dir);
      if (m.status != 0 || d.status != 0 || r.status != 0) fail("a scanning run failed");
      best_d = std::min(best_d, d.seconds);
      best_r = std::min(best_r, r.seconds);
      best_m = std::min(best_m, m.seconds);
    }
    double per_mb = best_m * 1e3 / mb;
    if (per_mb_first == 0) per_mb_first = per_mb;
    std::printf("  %6d MB %9.1f ms %9.1f ms %7.2fx %9.1f ms %7.2fx %9.2f ms %8.2fx\n", mb, best_m * 1e3, best_d * 1e3,
                best_m / best_d, best_r * 1e3, best_m / best_r, per_mb, per_mb / per_mb_first);
    std::remove(path.c_str());
  }
  std::string stripped = dir + "/matris.stripped";
  long stripped_size =
      system_quiet("strip -o '" + stripped + "' '" + program + "' 2>/dev/null") == 0 ? file_size(stripped) : -1;
  std::printf("\nprogram file: %ld bytes, %ld without its debugging symbols (floor %ld bytes)\n", file_size(program),
              stripped_size, file_size(floor));
  return 0;
}
