#include "traced_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace matris_budget {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A directory of its own for one run, removed with its files afterwards.
class RunDir {
 public:
  RunDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/matris-budget-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()) != nullptr) path_ = name.data();
  }
  ~RunDir() {
    for (const char* file : {"/trace", "/in", "/out", "/err"}) unlink((path_ + file).c_str());
    rmdir(path_.c_str());
  }
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Decodes the \xHH escapes of a string argument of an `strace -xx` line,
// starting at the opening quote; `at` is left behind the closing quote.
std::string decode_string(const std::string& text, std::size_t& at) {
  std::string bytes;
  if (at >= text.size() || text[at] != '"') return bytes;
  ++at;
  while (at + 3 < text.size() && text[at] == '\\' && text[at + 1] == 'x') {
    bytes.push_back(static_cast<char>(std::strtol(text.substr(at + 2, 2).c_str(), nullptr, 16)));
    at += 4;
  }
  if (at < text.size() && text[at] == '"') ++at;
  return bytes;
}

bool parse_line(const std::string& raw, Syscall& call) {
  std::size_t at = 0;
  // With -f every line may start with the process id.
  while (at < raw.size() && (std::isdigit(static_cast<unsigned char>(raw[at])) != 0)) ++at;
  if (at > 0 && at < raw.size() && raw[at] == ' ') {
    while (at < raw.size() && raw[at] == ' ') ++at;
  } else {
    at = 0;
  }
  std::size_t open = raw.find('(', at);
  if (open == std::string::npos || open == at) return false;
  call = Syscall{};
  call.name = raw.substr(at, open - at);
  for (char c : call.name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
  }
  std::size_t equals = raw.rfind(") = ");
  if (equals == std::string::npos) equals = raw.rfind(")");
  if (equals == std::string::npos || equals < open) return false;
  call.args = raw.substr(open + 1, equals - open - 1);
  std::size_t result_at = raw.find(" = ", equals);
  if (result_at != std::string::npos) call.result = std::strtol(raw.c_str() + result_at + 3, nullptr, 10);
  char* end = nullptr;
  long first = std::strtol(call.args.c_str(), &end, 10);
  if (end != call.args.c_str() && (*end == ',' || *end == 0)) call.first_arg = first;
  if (call.name == "read" || call.name == "write") {
    std::size_t quote = call.args.find('"');
    if (quote != std::string::npos) {
      call.bytes = decode_string(call.args, quote);
      std::size_t comma = call.args.rfind(", ");
      if (comma != std::string::npos) call.capacity = std::strtol(call.args.c_str() + comma + 2, nullptr, 10);
    }
  }
  return true;
}

std::vector<Syscall> parse_trace(const std::string& log) {
  std::vector<Syscall> calls;
  std::istringstream lines(log);
  std::string line;
  Syscall call;
  while (std::getline(lines, line)) {
    if (parse_line(line, call)) calls.push_back(call);
  }
  return calls;
}

int open_pty(int& master, int& slave) { return openpty(&master, &slave, nullptr, nullptr, nullptr); }

// Reads whatever is ready on `fd` (a terminal master or the read end of the
// output pipe); false once it is at its end.
bool drain(int fd) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
}

}  // namespace

std::string find_strace() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string strace_unusable(const std::string& strace) {
  pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execl(strace.c_str(), "strace", "-qq", "-o", "/dev/null", "/bin/true", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  return strace + " cannot trace a process here (is ptrace permitted?)";
}

TracedRun traced_run(const std::string& strace, const std::string& program, Arrangement arrangement,
                     const std::string& input) {
  TracedRun run;
  RunDir dir;
  if (dir.path().empty()) {
    run.problem = "no temporary directory";
    return run;
  }
  const std::string log = dir.path() + "/trace";

  // Standard input.
  int in_fd = -1;
  int terminal_master = -1;
  int terminal_slave = -1;
  if (arrangement.in == Handle::File) {
    std::ofstream(dir.path() + "/in", std::ios::binary) << input;
    in_fd = open((dir.path() + "/in").c_str(), O_RDONLY);
  } else if (arrangement.in == Handle::Pipe) {
    // All of the input is in the pipe, and its end too, before the program
    // starts: every read then takes what the record rules ask for.
    int ends[2];
    if (pipe(ends) != 0 || !write_all(ends[1], input)) {
      run.problem = "cannot fill the input pipe";
      return run;
    }
    close(ends[1]);
    in_fd = ends[0];
  } else {
    if (open_pty(terminal_master, terminal_slave) != 0) {
      run.problem = std::string("openpty: ") + std::strerror(errno);
      return run;
    }
    in_fd = terminal_slave;
  }

  // Standard output.
  int out_fd = -1;
  int out_pipe = -1;
  int out_master = -1;
  int out_slave = -1;
  if (arrangement.out == Handle::File) {
    out_fd = open((dir.path() + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  } else if (arrangement.out == Handle::Pipe) {
    int ends[2];
    if (pipe(ends) != 0) {
      run.problem = "cannot make the output pipe";
      return run;
    }
    out_pipe = ends[0];
    out_fd = ends[1];
  } else if (terminal_slave >= 0) {
    out_fd = terminal_slave;
  } else {
    if (open_pty(out_master, out_slave) != 0) {
      run.problem = std::string("openpty: ") + std::strerror(errno);
      return run;
    }
    out_fd = out_slave;
  }
  int err_fd = open((dir.path() + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in_fd < 0 || out_fd < 0 || err_fd < 0) {
    run.problem = "cannot open the standard handles";
    return run;
  }

  pid_t child = fork();
  if (child < 0) {
    run.problem = "fork failed";
    return run;
  }
  if (child == 0) {
    int controlling = terminal_slave >= 0 ? terminal_slave : out_slave;
    if (controlling >= 0) {
      setsid();
      ioctl(controlling, TIOCSCTTY, 0);
    }
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    execl(strace.c_str(), "strace", "-f", "-qq", "-e", "signal=none", "-xx", "-s", "65536", "-o", log.c_str(), "--",
          program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in_fd);
  if (out_fd != in_fd) close(out_fd);
  close(err_fd);
  if (out_slave >= 0 && out_slave != out_fd) close(out_slave);

  // Typed input: the terminal hands the program one line per read.
  if (terminal_master >= 0 && !write_all(terminal_master, input)) run.problem = "cannot type the input";

  std::vector<int> readers;
  for (int fd : {terminal_master, out_master, out_pipe}) {
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      readers.push_back(fd);
    }
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  bool ended = false;
  while (!ended) {
    for (int fd : readers) drain(fd);
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      ended = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      run.problem = "the traced run did not end within 30 seconds";
      ended = true;
    } else {
      std::vector<pollfd> polls;
      for (int fd : readers) polls.push_back({fd, POLLIN, 0});
      poll(polls.data(), polls.size(), 20);
    }
  }
  for (int fd : readers) {
    drain(fd);
    close(fd);
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.calls = parse_trace(read_file(log));
  if (run.calls.empty() && run.problem.empty())
    run.problem = "strace logged nothing: " + read_file(dir.path() + "/err");
  return run;
}

}  // namespace matris_budget
