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
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "matris_bench: %s\n", message.c_str());
  std::exit(2);
}

struct Run {
  double seconds = 0;
  int status = -1;
};

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs argv with standard input from `input` and standard output to `output`
// (standard error stays), timing it from spawn to reaped exit.
Run run(const std::vector<std::string>& argv, const std::string& input, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Run result;
  double start = now();
  pid_t child = 0;
  int error = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) fail("cannot start " + argv[0] + ": " + std::strerror(error));
  int status = 0;
  while (waitpid(child, &status, 0) == -1) {
  }
  result.seconds = now() - start;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

int system_quiet(const std::string& command) { return std::system(command.c_str()); }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) fail("cannot write " + path);
}

long file_size(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The bytes of one `write(1, "\x..\x..", n) = n` line of an `strace -xx` log.
bool parse_write(const std::string& line, std::string& bytes) {
  const std::string head = "write(1, \"";
  std::size_t at = line.find(head);
  if (at == std::string::npos) return false;
  std::size_t i = at + head.size();
  bytes.clear();
  while (i + 3 < line.size() && line[i] == '\\' && line[i + 1] == 'x') {
    bytes.push_back(static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
    i += 4;
  }
  return line.compare(i, 1, "\"") == 0;
}

// The write requests on standard output of one traced run, in order.
std::vector<std::string> traced_writes(const std::string& program, const std::string& input, const std::string& dir) {
  std::string log = dir + "/writes.strace";
  std::string command =
      "strace -qq -xx -s 4096 -e trace=write -o '" + log + "' '" + program + "' < '" + input + "' > /dev/null";
  if (system_quiet(command) != 0) fail("the traced run failed (is strace installed?): " + command);
  std::vector<std::string> writes;
  std::istringstream lines(read_file(log));
  std::string line;
  std::string bytes;
  while (std::getline(lines, line)) {
    if (parse_write(line, bytes)) writes.push_back(bytes);
  }
  if (writes.empty()) fail("no write requests in " + log);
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
long peak_memory_kib(const std::vector<std::string>& argv, const std::string& input) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) fail("fork failed");
  if (child == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  long peak = -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) fail("the traced child did not stop at exec");
  ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  for (;;) {
    if (waitpid(child, &status, 0) != child) fail("waitpid failed");
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    long signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::istringstream lines(read_file("/proc/" + std::to_string(child) + "/status"));
      std::string line;
      while (std::getline(lines, line)) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
      }
    } else {
      signal = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(signal));
  }
  if (peak < 0) fail("no VmHWM for " + argv[0]);
  return peak;
}

std::string dialogue_input() { return "1\n2\n3\n4\n5\n6\n7\n8\n\n"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: matris_bench PROGRAM WORK_DIR [RUNS]");
  const std::string program = argv[1];
  const std::string dir = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 500;
  system_quiet("mkdir -p '" + dir + "'");

  const std::string input = dir + "/dialogue.in";
  write_file(input, dialogue_input());
  std::string floor_how;
  const std::vector<std::string> writes = traced_writes(program, input, dir);
  const Link link = is_static(program) ? Link::Static : Link::Dynamic;
  const std::string floor = build_c(floor_source(writes), "floor", dir, link, floor_how);
  std::string reader_how;
  const std::string reader = build_c(reader_source, "reader", dir, link, reader_how);

  // Both must print the same bytes, or the comparison means nothing.
  Run check = run({program}, input, dir + "/matris.out");
  run({floor}, input, dir + "/floor.out");
  if (check.status != 0) fail("the dialogue did not end with status 0");
  if (read_file(dir + "/matris.out") != read_file(dir + "/floor.out")) fail("the minimal program prints other bytes");

  std::printf("matris benchmark: %s (%s), %ld bytes\n", program.c_str(),
              is_static(program) ? "statically linked" : "dynamically linked", file_size(program));
  std::printf("floor: a C program making the same %zu write requests (%s), %ld bytes\n\n", writes.size(),
              floor_how.c_str(), file_size(floor));

  // Whole dialogue, interleaved so that both see the same machine state.
  std::vector<double> matris_times, floor_times, ratios;
  for (int i = 0; i < runs; ++i) {
    Run f = run({floor}, input, "/dev/null");
    Run m = run({program}, input, "/dev/null");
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
    floor_rss.push_back(static_cast<double>(peak_memory_kib({floor}, input)));
    matris_rss.push_back(static_cast<double>(peak_memory_kib({program}, input)));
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
      Run d = run({"dd", "if=" + path, "of=/dev/null", "bs=132", "status=none"}, "/dev/null", "/dev/null");
      Run r = run({reader}, path, "/dev/null");
      Run m = run({program}, path, "/dev/null");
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
