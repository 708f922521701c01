#include "process_runner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

#ifndef MATRIS_DEFAULT_PROGRAM
#define MATRIS_DEFAULT_PROGRAM ""
#endif

namespace matris_e2e {
namespace {

// Every descriptor the runner makes lives above the standard ones and is
// closed on exec, so that only what is dup2'ed onto 0, 1, 2 reaches the child.
int lift(int fd) {
  if (fd < 0) return fd;
  int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return high;
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void set_nonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

struct Terminal {
  int master = -1;
  int slave = -1;
};

// A terminal in the mode a user types in: canonical lines, signals from the
// keyboard, Ctrl+V quoting the next key; echo and output processing off so the
// program's bytes arrive exactly as written.
bool open_terminal(Terminal& t, std::string& error) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    error = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  termios tio{};
  if (tcgetattr(slave, &tio) != 0) {
    error = std::string("tcgetattr: ") + std::strerror(errno);
    close(master);
    close(slave);
    return false;
  }
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ECHOPRT);
  tio.c_lflag |= ICANON | ISIG | IEXTEN;
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR | OCRNL | ONLRET);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | INLCR | IGNCR);
  tio.c_cc[VEOF] = 0x04;
  tio.c_cc[VINTR] = 0x03;
  tio.c_cc[VLNEXT] = 0x16;
  tio.c_cc[VSUSP] = 0x1A;
  if (tcsetattr(slave, TCSANOW, &tio) != 0) {
    error = std::string("tcsetattr: ") + std::strerror(errno);
    close(master);
    close(slave);
    return false;
  }
  t.master = lift(master);
  t.slave = lift(slave);
  return true;
}

std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text ? text : "");
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string resolve_executable(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

std::vector<std::string> child_environment(const RunRequest& request) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    if (strcasecmp(name.c_str(), "COMSPEC") == 0) continue;
    bool replaced = false;
    for (const auto& [n, v] : request.env) replaced = replaced || n == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [n, v] : request.env) env.push_back(n + "=" + v);
  return env;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::vector<std::string> program_command() {
  std::vector<std::string> command = split_words(std::getenv("MATRIS_LAUNCHER"));
  const char* program = std::getenv("MATRIS_PROGRAM");
  command.push_back(program && *program ? program : MATRIS_DEFAULT_PROGRAM);
  return command;
}

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/matris-e2e-XXXXXX";
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path, bool* exists) {
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes, unsigned mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  chmod(path.c_str(), static_cast<mode_t>(mode));
}

RunResult run_matris(const RunRequest& request) {
  // A program that ends before all its input is written closes the pipe: the
  // runner's write then fails with EPIPE instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  TempDir scratch;
  const std::string cwd = request.cwd.empty() ? scratch.path() : request.cwd;
  // A slow launcher may need more time: MATRIS_E2E_TIMEOUT in seconds.
  double timeout = request.timeout_seconds;
  if (const char* t = std::getenv("MATRIS_E2E_TIMEOUT"); t && std::atof(t) > 0) timeout = std::atof(t);

  // What the child gets as 0, 1, 2 (-1: closed), and what the runner keeps.
  int child_fd[3] = {-1, -1, -1};
  int stdin_writer = -1;   // pipe write end or terminal master for input
  int stdin_master = -1;   // master of stdin's terminal when separate from stdout's
  int stdout_reader = -1;  // pipe read end or terminal master for output
  int stderr_reader = -1;
  int controlling_slave = -1;  // terminal the child takes as its controlling one
  std::string stdout_file;

  auto fail = [&](const std::string& why) {
    result.setup_error = why;
    for (int& fd : child_fd) close_fd(fd);
    close_fd(stdin_writer);
    close_fd(stdout_reader);
    close_fd(stderr_reader);
    close_fd(stdin_master);
    return result;
  };

  std::string all_input;
  bool input_waits = false;
  for (const auto& chunk : request.input) {
    all_input += chunk.bytes;
    input_waits = input_waits || !chunk.after.empty();
  }

  Terminal in_term;
  std::string error;
  switch (request.in) {
    case StdinKind::Terminal:
      if (!open_terminal(in_term, error)) return fail(error);
      if (request.raw_terminal) {
        termios tio{};
        tcgetattr(in_term.slave, &tio);
        cfmakeraw(&tio);
        if (tcsetattr(in_term.slave, TCSANOW, &tio) != 0) return fail("tcsetattr raw");
      }
      child_fd[0] = in_term.slave;
      stdin_writer = fcntl(in_term.master, F_DUPFD_CLOEXEC, 10);
      controlling_slave = in_term.slave;
      break;
    case StdinKind::File: {
      if (input_waits) return fail("a file cannot wait for output");
      std::string path = scratch.file("stdin.bin");
      write_file(path, all_input);
      child_fd[0] = lift(open(path.c_str(), O_RDONLY));
      if (child_fd[0] < 0) return fail("open stdin file");
      break;
    }
    case StdinKind::Pipe: {
      int p[2];
      if (pipe(p) != 0) return fail("pipe");
      child_fd[0] = lift(p[0]);
      stdin_writer = lift(p[1]);
      set_nonblocking(stdin_writer);
      if (request.nonblocking_stdin) set_nonblocking(child_fd[0]);
      break;
    }
    case StdinKind::WriteOnlyFile: {
      std::string path = scratch.file("stdin.bin");
      write_file(path, all_input);
      child_fd[0] = lift(open(path.c_str(), O_WRONLY));
      if (child_fd[0] < 0) return fail("open stdin file");
      break;
    }
    case StdinKind::DevNull: child_fd[0] = lift(open("/dev/null", O_RDONLY)); break;
    case StdinKind::Closed: break;
  }

  Terminal out_term;
  switch (request.out) {
    case StdoutKind::Terminal:
      if (request.in == StdinKind::Terminal) {
        child_fd[1] = lift(fcntl(in_term.slave, F_DUPFD_CLOEXEC, 10));
        stdout_reader = in_term.master;
        break;
      }
      [[fallthrough]];
    case StdoutKind::SecondTerminal:
      if (!open_terminal(out_term, error)) return fail(error);
      child_fd[1] = out_term.slave;
      stdout_reader = out_term.master;
      if (controlling_slave < 0) controlling_slave = out_term.slave;
      break;
    case StdoutKind::File:
      stdout_file = scratch.file("stdout.bin");
      child_fd[1] = lift(open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
      break;
    case StdoutKind::ReadOnlyFile:
      stdout_file = scratch.file("stdout.bin");
      write_file(stdout_file, "");
      child_fd[1] = lift(open(stdout_file.c_str(), O_RDONLY));
      break;
    case StdoutKind::Pipe:
    case StdoutKind::WidowedPipe: {
      int p[2];
      if (pipe(p) != 0) return fail("pipe");
      child_fd[1] = lift(p[1]);
      stdout_reader = lift(p[0]);
      if (request.out == StdoutKind::WidowedPipe) close_fd(stdout_reader);
      break;
    }
    case StdoutKind::DevNull: child_fd[1] = lift(open("/dev/null", O_WRONLY)); break;
    case StdoutKind::DevFull: child_fd[1] = lift(open("/dev/full", O_WRONLY)); break;
    case StdoutKind::Closed: break;
  }
  if (request.in == StdinKind::Terminal && stdout_reader != in_term.master) {
    stdin_master = in_term.master;
  }

  if (request.err == StderrKind::Pipe) {
    int p[2];
    if (pipe(p) != 0) return fail("pipe");
    child_fd[2] = lift(p[1]);
    stderr_reader = lift(p[0]);
  }

  // Everything the child needs is prepared before the fork.
  std::vector<std::string> command = request.command.empty() ? program_command() : request.command;
  if (command.back().empty()) return fail("no program: set MATRIS_PROGRAM");
  std::string exec_path = resolve_executable(command.front());
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = child_environment(request);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return fail("fork");
  if (pid == 0) {
    setsid();
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (controlling_slave >= 0) ioctl(controlling_slave, TIOCSCTTY, 0);
    for (int n = 0; n < 3; ++n) {
      if (child_fd[n] >= 0) {
        if (dup2(child_fd[n], n) < 0) _exit(126);
      } else {
        close(n);
      }
    }
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(exec_path.c_str(), argv.data(), envp.data());
    _exit(127);
  }

  // The terminals' slaves go with child_fd: only the child holds them now,
  // so their masters report EIO once it (and anything it started) is gone.
  for (int& fd : child_fd) close_fd(fd);

  if (stdin_writer >= 0) set_nonblocking(stdin_writer);
  if (stdout_reader >= 0) set_nonblocking(stdout_reader);
  if (stdin_master >= 0) set_nonblocking(stdin_master);
  if (stderr_reader >= 0) set_nonblocking(stderr_reader);

  const bool stdin_is_pipe = request.in == StdinKind::Pipe;
  std::size_t chunk = 0;
  std::size_t chunk_offset = 0;
  auto input_done = [&] { return chunk >= request.input.size(); };
  if (!(request.in == StdinKind::Terminal || stdin_is_pipe)) chunk = request.input.size();

  auto start = std::chrono::steady_clock::now();
  auto last_chunk_sent = start;
  bool reaped = false;
  int wstatus = 0;

  auto drain = [](int& fd, std::string& sink) {
    char buf[4096];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        sink.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      close_fd(fd);  // end of file, or EIO once the terminal's slave side is gone
      return;
    }
  };

  for (;;) {
    if (stdout_reader >= 0) drain(stdout_reader, result.out);
    if (stdin_master >= 0) drain(stdin_master, result.stdin_terminal);
    if (stderr_reader >= 0) drain(stderr_reader, result.err);

    // Feed the input whose turn has come.
    while (!input_done() && stdin_writer >= 0) {
      const InputChunk& c = request.input[chunk];
      if (!c.after.empty() && result.out.find(c.after) == std::string::npos) break;
      if (chunk_offset == 0 && seconds_since(last_chunk_sent) * 1000.0 < c.delay_ms) break;
      if (chunk_offset >= c.bytes.size()) {
        ++chunk;
        chunk_offset = 0;
        last_chunk_sent = std::chrono::steady_clock::now();
        continue;
      }
      ssize_t n = write(stdin_writer, c.bytes.data() + chunk_offset, c.bytes.size() - chunk_offset);
      if (n > 0) {
        chunk_offset += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      chunk = request.input.size();  // the reader is gone; the rest cannot be delivered
    }
    if (input_done() && stdin_is_pipe) close_fd(stdin_writer);

    if (!reaped) {
      pid_t w = waitpid(pid, &wstatus, WNOHANG);
      if (w == pid) reaped = true;
    }
    // Done when the child is gone and every stream has reached its end
    // (a terminal's master reports EIO once no slave descriptor is left).
    if (reaped && stdout_reader < 0 && stderr_reader < 0 && stdin_master < 0) break;
    if (reaped && seconds_since(start) > timeout + 2.0) break;  // a grandchild holds a pipe
    if (!reaped && seconds_since(start) > timeout) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      reaped = true;
      if (stdout_reader >= 0) drain(stdout_reader, result.out);
      if (stderr_reader >= 0) drain(stderr_reader, result.err);
      break;
    }

    std::vector<pollfd> fds;
    for (int fd : {stdout_reader, stderr_reader, stdin_master}) {
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    }
    if (stdin_writer >= 0 && !input_done()) fds.push_back({stdin_writer, POLLOUT, 0});
    poll(fds.data(), fds.size(), 10);
  }

  close_fd(stdin_writer);
  close_fd(stdin_master);
  close_fd(stdout_reader);
  close_fd(stderr_reader);

  if (!stdout_file.empty()) result.out = read_file(stdout_file);
  if (WIFEXITED(wstatus)) {
    result.exited = true;
    result.exit_code = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signaled = true;
    result.signal = WTERMSIG(wstatus);
  }
  return result;
}

}  // namespace matris_e2e
