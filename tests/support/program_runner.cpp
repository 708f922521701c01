#include "program_runner.h"

#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string_view>

#include "bound_handles.h"

extern char** environ;

#ifndef MATRIS_DEFAULT_PROGRAM
#define MATRIS_DEFAULT_PROGRAM ""
#endif

namespace matris_test {
namespace {

using Clock = std::chrono::steady_clock;

// A full non-blocking pipe is first left alone, so that the program meets
// it full, and then read in bites this large with pauses between them.
constexpr auto kFirstBiteAfter = std::chrono::milliseconds(100);
constexpr auto kBitePause = std::chrono::milliseconds(1);
constexpr std::size_t kBite = 256;

// The run over: no end read from now on is early.
bool over() { return true; }

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  std::istringstream in(text != nullptr ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// What the child is started as, made before the fork.
struct Launch {
  std::string path;
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string cwd;
};

std::vector<std::string> child_environment(const RunRequest& request) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (strcasecmp(name.c_str(), "COMSPEC") == 0) continue;
    bool replaced = false;
    for (const auto& [n, v] : request.env) replaced = replaced || n == name;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [n, v] : request.env) env.push_back(n + "=" + v);
  return env;
}

Launch launch_of(const RunRequest& request, const std::string& cwd) {
  Launch launch;
  launch.argv = request.prefix;
  const std::vector<std::string> command = request.command.empty() ? program_command() : request.command;
  launch.argv.insert(launch.argv.end(), command.begin(), command.end());
  for (const std::string& word : launch.argv) {
    if (word.empty()) throw SetupError("an empty word in the command: is MATRIS_PROGRAM set?");
  }
  const std::string found = find_on_path(launch.argv.front());
  launch.path = found.empty() ? launch.argv.front() : found;
  launch.env = child_environment(request);
  launch.cwd = cwd;
  return launch;
}

std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> p;
  for (std::string& word : words) p.push_back(word.data());
  p.push_back(nullptr);
  return p;
}

enum class Tracing { Off, PeakMemory };

// In the child: a session and signal state of its own, whatever the test's,
// the bound handles as 0, 1 and 2, then the program.
[[noreturn]] void become_program(const Launch& launch, const BoundHandles& b, char** argv, char** envp,
                                 Tracing tracing) {
  setsid();
  for (int s = 1; s < NSIG; ++s) {
    if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (b.controlling >= 0) ioctl(b.controlling, TIOCSCTTY, 0);
  for (int n = 0; n < 3; ++n) {
    if (!b.child[n].is_open()) {
      close(n);
    } else if (dup2(b.child[n].get(), n) < 0) {
      _exit(126);
    }
  }
  if (chdir(launch.cwd.c_str()) != 0) _exit(126);
  if (tracing == Tracing::PeakMemory) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  execve(launch.path.c_str(), argv, envp);
  _exit(127);
}

// The peak resident memory of a process about to exit, from /proc.
long peak_memory_of(pid_t pid) {
  std::istringstream lines(read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

struct Capture;

// A terminal whose master the runner reads. A master may report its end
// (EIO) as the last slave descriptor closes while the bytes written just
// before are still on their way to it, and hand them over only later (a
// few runs in a million of a program that writes and exits at once lost
// their last bytes so, under load). The runner therefore holds a slave
// descriptor of its own, the peer, until the started process is reaped, and
// then writes an end mark through it. A terminal delivers its bytes in
// order: once the mark has been read, so has every byte the process wrote.
// The mark is taken out of the captured bytes and the peer closed; from
// then on the master ends when whatever the process left behind lets go of
// the terminal.
struct EndMark {
  Fd& master;
  Fd& peer;
  std::string& sink;
  std::size_t sent = 0;       // bytes of the mark written so far
  std::size_t may_begin = 0;  // the sink's size as the mark began to go out
};

// Bytes that no output processing a terminal can be set to changes.
constexpr std::string_view kEndMark = "\x1b[MATRIS-RUNNER-END]";

// Feeds the child its input and collects its output until it and every
// stream have ended, or its time is up.
class Pump {
 public:
  Pump(const RunRequest& request, BoundHandles& handles, RunResult& result);
  void run(Launch& launch);

 private:
  void start(Launch& launch);
  void await_exec_stop();
  void feed_input();
  bool send_chunk(const InputChunk& chunk);
  void next_chunk();
  bool message_input() const;
  bool chunk_due(const InputChunk& chunk) const;
  bool child_ended() const;
  void settle_terminals();
  void drain_all();
  bool paced(const Fd& fd) const;
  void drain_stream(Fd& fd, const Capture& capture);
  void reap();
  void on_stop(int status);
  void finish(int status);
  void reap_killed();
  bool done();
  void wait_for_events();

  const RunRequest& request_;
  BoundHandles& b_;
  RunResult& result_;
  Tracing tracing_ = Tracing::Off;
  double timeout_ = 0;
  pid_t pid_ = -1;
  Fd exit_fd_;  // a pidfd that turns readable at the exit, when the kernel has them
  bool reaped_ = false;
  Clock::time_point start_;
  Clock::time_point last_chunk_sent_;
  Clock::time_point next_bite_;  // when a paced stream may be read again
  std::vector<EndMark> end_marks_;
  std::size_t chunk_ = 0;
  std::size_t chunk_offset_ = 0;
};

Pump::Pump(const RunRequest& request, BoundHandles& handles, RunResult& result)
    : request_(request), b_(handles), result_(result) {
  if (b_.stdout_peer.is_open()) end_marks_.push_back({b_.stdout_reader, b_.stdout_peer, result_.out});
  if (b_.stdin_peer.is_open()) end_marks_.push_back({b_.stdin_master, b_.stdin_peer, result_.stdin_terminal});
}

void Pump::start(Launch& launch) {
  std::vector<char*> argv = pointers(launch.argv);
  std::vector<char*> envp = pointers(launch.env);
  start_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) throw SetupError("fork failed");
  if (pid_ == 0) become_program(launch, b_, argv.data(), envp.data(), tracing_);
  exit_fd_ = Fd(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
  // The child's copies go with child[]: of a terminal the runner now holds
  // only its peer, and closes it once the child has ended (EndMark).
  for (Fd& fd : b_.child) fd.reset();
  for (const Fd* fd : {&b_.stdin_writer, &b_.stdin_master, &b_.stdout_reader, &b_.stderr_reader}) {
    if (fd->is_open()) set_nonblocking(fd->get());
  }
  last_chunk_sent_ = Clock::now();
  next_bite_ = start_ + kFirstBiteAfter;
}

// A traced child stops at its exec; from there on it stops again at its exit.
void Pump::await_exec_stop() {
  int status = 0;
  if (waitpid(pid_, &status, 0) != pid_) return;
  if (!WIFSTOPPED(status)) return finish(status);
  ptrace(PTRACE_SETOPTIONS, pid_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
  ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
}

bool Pump::chunk_due(const InputChunk& chunk) const {
  if (!chunk.after.empty() && result_.out.find(chunk.after) == std::string::npos) return false;
  return chunk_offset_ > 0 || seconds_since(last_chunk_sent_) * 1000.0 >= chunk.delay_ms;
}

void Pump::next_chunk() {
  ++chunk_;
  chunk_offset_ = 0;
  last_chunk_sent_ = Clock::now();
}

bool Pump::message_input() const {
  return request_.in == StdinKind::SequencedPacketSocket || request_.in == StdinKind::DatagramSocket;
}

// Sends what the receiver takes of `chunk` behind what went out before, a
// message socket the whole chunk as one message; false when the receiver
// cannot take more yet.
bool Pump::send_chunk(const InputChunk& chunk) {
  const char* rest = chunk.bytes.data() + chunk_offset_;
  const std::size_t size = chunk.bytes.size() - chunk_offset_;
  const ssize_t n =
      message_input() ? send(b_.stdin_writer.get(), rest, size, 0) : write(b_.stdin_writer.get(), rest, size);
  if (n > 0 || (n == 0 && message_input())) {
    chunk_offset_ += static_cast<std::size_t>(n);
    if (chunk_offset_ == chunk.bytes.size()) next_chunk();
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  chunk_ = request_.input.size();  // the reader is gone; the rest cannot be delivered
  return true;
}

// Sends the input whose turn has come, as far as the receiver takes it.
void Pump::feed_input() {
  while (chunk_ < request_.input.size() && b_.stdin_writer.is_open()) {
    const InputChunk& c = request_.input[chunk_];
    if (!chunk_due(c)) break;
    if (chunk_offset_ == 0 && c.mode_first && request_.in == StdinKind::Terminal) {
      set_terminal_mode(b_.stdin_writer.get(), *c.mode_first);
    }
    if (chunk_offset_ >= c.bytes.size() && !message_input()) {
      next_chunk();
    } else if (!send_chunk(c)) {
      break;
    }
  }
  if (chunk_ < request_.input.size()) return;
  if (request_.in == StdinKind::Pipe || request_.in == StdinKind::StreamSocket || message_input()) {
    b_.stdin_writer.reset();
  }
  if (request_.in == StdinKind::Terminal && request_.hang_up_after_input) {
    // The last descriptors of the master: closing them hangs the terminal up.
    b_.stdin_writer.reset();
    b_.stdin_master.reset();
  }
}

// A stream that reached its end while the started process still ran: how,
// for the messages of a failed test (a pipe's or a socket's; a terminal's
// master cannot end before the process does, since the runner holds a slave
// of its own until then: see EndMark).
std::string early_end(const char* name, ssize_t n, int error, std::size_t bytes) {
  return std::string(name) + " ended while the run went on, after " + std::to_string(bytes) +
         " bytes: " + (n == 0 ? std::string("a read gave 0") : std::string("a read failed: ") + std::strerror(error)) +
         "\n";
}

// What drain reads and how it notes an end.
struct Capture {
  const char* name;
  std::string& sink;
  std::string& early_ends;  // takes the note of an end before the run's end
  // Whether the started process has ended, asked once an end is read.
  std::function<bool()> run_over;
};

// Reads what is there; closes `fd` at its end (or at EIO once the terminal's
// slave side is gone).
void drain(Fd& fd, const Capture& capture) {
  char buffer[4096];
  while (fd.is_open()) {
    const ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      capture.sink.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      if (!capture.run_over()) capture.early_ends += early_end(capture.name, n, errno, capture.sink.size());
      fd.reset();
    }
  }
}

// One read of a bite at most; closes `fd` at its end.
void take_bite(Fd& fd, std::string& sink) {
  char buffer[kBite];
  const ssize_t n = read(fd.get(), buffer, sizeof buffer);
  if (n > 0) {
    sink.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    fd.reset();
  }
}

// The reader of a FullNonBlockingPipe.
bool Pump::paced(const Fd& fd) const {
  return (&fd == &b_.stdout_reader && request_.out == StdoutKind::FullNonBlockingPipe) ||
         (&fd == &b_.stderr_reader && request_.err == StderrKind::FullNonBlockingPipe);
}

void Pump::drain_stream(Fd& fd, const Capture& capture) {
  if (!paced(fd)) return drain(fd, capture);
  if (!fd.is_open() || Clock::now() < next_bite_) return;
  take_bite(fd, capture.sink);
  next_bite_ = Clock::now() + kBitePause;
}

// Whether the process `pid`, not reaped yet, is on its way out: the kernel
// marks it exiting (PF_EXITING in the flags of /proc/<pid>/stat) before it
// closes its descriptors, and its pidfd turns readable only after that.
bool exiting(pid_t pid) {
  constexpr unsigned long kExitingFlag = 0x4;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string skipped;
  for (int field = 3; field < 9; ++field) fields >> skipped;  // state to tpgid
  unsigned long flags = 0;
  return fields >> flags && (flags & kExitingFlag) != 0;
}

// Whether the started process has ended or is ending: reaped, its pidfd
// readable, or exiting, so that the streams its exit closes are not taken
// as ended before it (a kernel without pidfds: taken as ended, so that no
// end is noted early).
bool Pump::child_ended() const {
  if (reaped_ || !exit_fd_.is_open()) return true;
  pollfd entry{exit_fd_.get(), POLLIN, 0};
  return poll(&entry, 1, 0) > 0 || exiting(pid_);
}

void Pump::drain_all() {
  const auto ended = [this] { return child_ended(); };
  drain_stream(b_.stdout_reader, {"standard output", result_.out, result_.early_ends, ended});
  drain(b_.stdin_master, {"standard input's terminal", result_.stdin_terminal, result_.early_ends, ended});
  drain_stream(b_.stderr_reader, {"standard error", result_.err, result_.early_ends, ended});
}

// Writes what the terminal takes of the rest of `mark`; a terminal that
// takes none now is tried again later, one hung up never.
void send_end_mark(EndMark& mark) {
  if (mark.sent == 0) mark.may_begin = mark.sink.size();
  const ssize_t n = write(mark.peer.get(), kEndMark.data() + mark.sent, kEndMark.size() - mark.sent);
  if (n > 0) {
    mark.sent += static_cast<std::size_t>(n);
  } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
    mark.peer.reset();
  }
}

// Once the started process is reaped: each terminal's end mark is sent, and
// once it is back, taken out and its peer closed. A master the runner closed
// (a hang-up) needs no mark.
void Pump::settle_terminals() {
  for (EndMark& mark : end_marks_) {
    if (!mark.peer.is_open()) continue;
    if (!mark.master.is_open()) {
      mark.peer.reset();
    } else if (!reaped_) {
      continue;
    } else if (mark.sent < kEndMark.size()) {
      send_end_mark(mark);
    } else if (const std::size_t at = mark.sink.find(kEndMark, mark.may_begin); at != std::string::npos) {
      mark.sink.erase(at, kEndMark.size());
      mark.peer.reset();
    }
  }
}

void Pump::on_stop(int status) {
  int pass_on = WSTOPSIG(status);
  if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
    result_.peak_memory_kib = peak_memory_of(pid_);
    pass_on = 0;
  }
  ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(pass_on)));
}

void Pump::finish(int status) {
  reaped_ = true;
  result_.seconds = seconds_since(start_);
  exit_fd_.reset();  // it stays readable from now on
  if (WIFEXITED(status)) {
    result_.exited = true;
    result_.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.signaled = true;
    result_.signal = WTERMSIG(status);
  }
}

void Pump::reap() {
  int status = 0;
  while (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) {
    if (WIFSTOPPED(status)) {
      on_stop(status);
    } else {
      finish(status);
    }
  }
}

void Pump::reap_killed() {
  result_.timed_out = true;
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  int status = 0;
  while (!reaped_ && waitpid(pid_, &status, 0) == pid_) {
    if (WIFSTOPPED(status)) {
      ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
    } else {
      finish(status);
    }
  }
  drain(b_.stdout_reader, {"standard output", result_.out, result_.early_ends, over});
  drain(b_.stderr_reader, {"standard error", result_.err, result_.early_ends, over});
}

// Done when the child is gone and every stream has reached its end (a
// terminal's master reports EIO once no slave descriptor is left).
bool Pump::done() {
  if (!reaped_ && seconds_since(start_) > timeout_) {
    reap_killed();
    return true;
  }
  if (!reaped_) return false;
  if (request_.out == StdoutKind::DatagramSocket && b_.stdout_reader.is_open()) {
    // A datagram socket shows no end; once the program has ended, all it
    // and what it waited for wrote is there.
    drain(b_.stdout_reader, {"standard output", result_.out, result_.early_ends, over});
    b_.stdout_reader.reset();
  }
  if (!b_.stdout_reader.is_open() && !b_.stderr_reader.is_open() && !b_.stdin_master.is_open()) return true;
  return seconds_since(start_) > timeout_ + 2.0;  // a grandchild holds a stream
}

void Pump::wait_for_events() {
  std::vector<pollfd> fds;
  bool pacing = false;
  for (const Fd* fd : {&b_.stdout_reader, &b_.stderr_reader, &b_.stdin_master, &exit_fd_}) {
    if (!fd->is_open()) continue;
    pacing = pacing || paced(*fd);
    if (!paced(*fd) || Clock::now() >= next_bite_) fds.push_back({fd->get(), POLLIN, 0});
  }
  bool waiting_for_time = false;
  if (chunk_ < request_.input.size() && b_.stdin_writer.is_open()) {
    const InputChunk& c = request_.input[chunk_];
    if (chunk_due(c)) fds.push_back({b_.stdin_writer.get(), POLLOUT, 0});
    waiting_for_time = c.delay_ms > 0;
  }
  // Without a descriptor that tells of the exit, or with a delay or a trace
  // stop to come, look again soon; a paced stream's next bite sooner still.
  const bool exit_shows = exit_fd_.is_open() && tracing_ == Tracing::Off;
  int wait_ms = exit_shows && !waiting_for_time ? 100 : 10;
  if (pacing) wait_ms = 1;
  poll(fds.data(), fds.size(), wait_ms);
}

void Pump::run(Launch& launch) {
  tracing_ = request_.peak_memory ? Tracing::PeakMemory : Tracing::Off;
  timeout_ = request_.timeout_seconds;
  if (const char* t = std::getenv("MATRIS_E2E_TIMEOUT"); t != nullptr && std::atof(t) > 0) timeout_ = std::atof(t);
  start(launch);
  if (tracing_ == Tracing::PeakMemory) await_exec_stop();
  for (;;) {
    drain_all();
    feed_input();
    reap();
    settle_terminals();
    if (done()) return;
    wait_for_events();
  }
}

}  // namespace

std::vector<std::string> program_command() {
  std::vector<std::string> command = split_words(std::getenv("MATRIS_LAUNCHER"));
  const char* program = std::getenv("MATRIS_PROGRAM");
  command.emplace_back(program != nullptr && *program != 0 ? program : MATRIS_DEFAULT_PROGRAM);
  return command;
}

std::string find_on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string describe(const TerminalMode& mode) {
  std::ostringstream text;
  text << std::hex << "iflag " << mode.input_flags << ", oflag " << mode.output_flags << ", cflag "
       << mode.control_flags << ", lflag " << mode.local_flags << ", c_cc";
  for (char ch : mode.control_characters) text << ' ' << static_cast<unsigned>(static_cast<unsigned char>(ch));
  return text.str();
}

RunResult run_matris(const RunRequest& request) {
  // A program that ends before all its input is written closes the pipe: the
  // runner's write then fails with EPIPE instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  try {
    TempDir scratch;
    BoundHandles handles = bind_handles(request, scratch);
    Launch launch = launch_of(request, request.cwd.empty() ? scratch.path() : request.cwd);
    result.filler = handles.filler;
    Pump(request, handles, result).run(launch);
    if (!handles.stdout_file.empty()) result.out = read_file(handles.stdout_file);
    if (request.in == StdinKind::Terminal && handles.stdin_writer.is_open()) {
      // The master's copy kept to type on still tells the mode once every
      // slave descriptor is closed.
      result.stdin_mode_before = handles.stdin_mode;
      result.stdin_mode_after = terminal_mode_of(handles.stdin_writer.get());
    }
  } catch (const std::exception& e) {
    result.setup_error = e.what();
  }
  return result;
}

}  // namespace matris_test
