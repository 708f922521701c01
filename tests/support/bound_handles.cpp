#include "bound_handles.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace matris_test {

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int Fd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Fd::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

namespace {

[[noreturn]] void fail(const std::string& what) { throw SetupError(what); }
[[noreturn]] void fail_errno(const std::string& what) { throw SetupError(what + ": " + std::strerror(errno)); }

// Every descriptor the runner makes lives above the standard ones and is
// closed on exec, so that only what is dup2'ed onto 0, 1, 2 reaches the child.
Fd lifted(int fd, const char* what) {
  if (fd < 0) fail_errno(what);
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  if (high < 0) fail_errno(what);
  return Fd(high);
}

Fd opened(const std::string& path, int flags) { return lifted(open(path.c_str(), flags, 0644), path.c_str()); }

struct Pipe {
  Fd read_end;
  Fd write_end;
};

Pipe make_pipe() {
  int ends[2];
  if (pipe(ends) != 0) fail_errno("pipe");
  return {lifted(ends[0], "pipe"), lifted(ends[1], "pipe")};
}

// Two connected local sockets of `type`: one for the child, one for the runner.
struct SocketPair {
  Fd child_end;
  Fd runner_end;
};

SocketPair make_socket_pair(int type) {
  int ends[2];
  if (socketpair(AF_UNIX, type, 0, ends) != 0) fail_errno("socketpair");
  return {lifted(ends[0], "socketpair"), lifted(ends[1], "socketpair")};
}

int socket_type_of(StdinKind kind) {
  switch (kind) {
    case StdinKind::DatagramSocket: return SOCK_DGRAM;
    case StdinKind::StreamSocket: return SOCK_STREAM;
    default: return SOCK_SEQPACKET;
  }
}
int socket_type_of(StdoutKind kind) { return kind == StdoutKind::DatagramSocket ? SOCK_DGRAM : SOCK_SEQPACKET; }

// A pipe whose write end (shared with the child) is non-blocking and holds
// all it takes; what it took goes to `filler`.
Pipe full_nonblocking_pipe(std::string& filler) {
  Pipe p = make_pipe();
  set_nonblocking(p.write_end.get());
  const std::string block(4096, 'f');
  for (;;) {
    const ssize_t n = write(p.write_end.get(), block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) fail_errno("filling a pipe");
    if (n <= 0) break;
    filler.append(block, 0, static_cast<std::size_t>(n));
  }
  if (filler.empty()) fail("a non-blocking pipe took nothing");
  return p;
}

struct Terminal {
  Fd master;
  Fd slave;
};

// A terminal in the mode a user types in: canonical lines, signals from the
// keyboard, Ctrl+V quoting the next key; echo and output processing off so the
// program's bytes arrive exactly as written.
void set_typing_mode(termios& tio) {
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ECHOPRT);
  tio.c_lflag |= ICANON | ISIG | IEXTEN;
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR | OCRNL | ONLRET);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | INLCR | IGNCR);
  tio.c_cc[VEOF] = 0x04;
  tio.c_cc[VINTR] = 0x03;
  tio.c_cc[VLNEXT] = 0x16;
  tio.c_cc[VSUSP] = 0x1A;
}

void set_mode(termios& tio, TerminalSetting setting) {
  set_typing_mode(tio);
  switch (setting) {
    case TerminalSetting::Typing: break;
    case TerminalSetting::KeyByKey:
    case TerminalSetting::Polling:
      tio.c_lflag &= ~static_cast<tcflag_t>(ICANON);
      tio.c_cc[VMIN] = setting == TerminalSetting::KeyByKey ? 1 : 0;
      tio.c_cc[VTIME] = 0;
      break;
    case TerminalSetting::Raw: cfmakeraw(&tio); break;
    case TerminalSetting::TypingWithEol: tio.c_cc[VEOL] = '#'; break;
  }
}

Terminal open_terminal(TerminalSetting setting) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) fail_errno("openpty");
  Terminal t{lifted(master, "openpty"), lifted(slave, "openpty")};
  set_terminal_mode(t.slave.get(), setting);
  return t;
}

// A slave descriptor of the terminal of `master` that is an open of its own,
// so that its non-blocking flag is not the child's.
Fd peer_of(const Fd& master) {
  return lifted(ioctl(master.get(), TIOCGPTPEER, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), "TIOCGPTPEER");
}

std::string all_input(const RunRequest& request) {
  std::string bytes;
  for (const InputChunk& chunk : request.input) bytes += chunk.bytes;
  return bytes;
}

bool input_waits(const RunRequest& request) {
  for (const InputChunk& chunk : request.input) {
    if (!chunk.after.empty()) return true;
  }
  return false;
}

Fd input_file(const RunRequest& request, const TempDir& scratch, int flags) {
  if (!request.stdin_file.empty()) return opened(request.stdin_file, flags);
  const std::string path = scratch.file("stdin.bin");
  write_file(path, all_input(request));
  return opened(path, flags);
}

// The master stays with the runner twice: to type on, and to read what the
// terminal shows (moved to stdout_reader when stdout shares the terminal).
void bind_stdin_terminal(const RunRequest& request, BoundHandles& b) {
  Terminal t = open_terminal(request.terminal);
  b.stdin_mode = terminal_mode_of(t.slave.get());
  b.stdin_writer = lifted(dup(t.master.get()), "dup");
  b.stdin_peer = peer_of(t.master);
  b.stdin_master = std::move(t.master);
  b.controlling = t.slave.get();
  b.child[0] = std::move(t.slave);
}

void prefill(const Fd& writer, const std::string& bytes) {
  set_nonblocking(writer.get());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(writer.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail_errno("the input does not fit in the pipe");
    done += static_cast<std::size_t>(n);
  }
}

void bind_stdin_pipe(const RunRequest& request, BoundHandles& b) {
  Pipe p = make_pipe();
  if (request.nonblocking_stdin) set_nonblocking(p.read_end.get());
  b.child[0] = std::move(p.read_end);
  if (request.prefilled_pipe) {
    prefill(p.write_end, all_input(request));
    return;  // the write end closes here: the program reads to the pipe's end
  }
  b.stdin_writer = std::move(p.write_end);
}

// Prefilled: every chunk in the socket before the start (a message each
// where the socket keeps them apart), and the runner's end closed.
void bind_stdin_socket(const RunRequest& request, BoundHandles& b) {
  SocketPair p = make_socket_pair(socket_type_of(request.in));
  if (request.nonblocking_stdin) set_nonblocking(p.child_end.get());
  b.child[0] = std::move(p.child_end);
  if (!request.prefilled_pipe) {
    b.stdin_writer = std::move(p.runner_end);
    return;
  }
  for (const InputChunk& chunk : request.input) {
    if (send(p.runner_end.get(), chunk.bytes.data(), chunk.bytes.size(), 0) < 0) fail_errno("send");
  }
}

void bind_stdin(const RunRequest& request, const TempDir& scratch, BoundHandles& b) {
  switch (request.in) {
    case StdinKind::Terminal: bind_stdin_terminal(request, b); break;
    case StdinKind::File:
      if (input_waits(request)) fail("a file cannot wait for output");
      b.child[0] = input_file(request, scratch, O_RDONLY);
      break;
    case StdinKind::WriteOnlyFile: b.child[0] = input_file(request, scratch, O_WRONLY); break;
    case StdinKind::Pipe: bind_stdin_pipe(request, b); break;
    case StdinKind::DevNull: b.child[0] = opened("/dev/null", O_RDONLY); break;
    case StdinKind::Closed: break;
    case StdinKind::SequencedPacketSocket:
    case StdinKind::DatagramSocket:
    case StdinKind::StreamSocket: bind_stdin_socket(request, b); break;
  }
}

void bind_stdout_terminal(BoundHandles& b) {
  Terminal t = open_terminal(TerminalSetting::Typing);
  b.stdout_peer = peer_of(t.master);
  b.stdout_reader = std::move(t.master);
  if (b.controlling < 0) b.controlling = t.slave.get();
  b.child[1] = std::move(t.slave);
}

void bind_stdout_file(const RunRequest& request, const TempDir& scratch, BoundHandles& b, int flags) {
  b.stdout_file = request.stdout_file.empty() ? scratch.file("stdout.bin") : request.stdout_file;
  if ((flags & O_ACCMODE) == O_RDONLY) write_file(b.stdout_file, "");
  b.child[1] = opened(b.stdout_file, flags);
}

void bind_stdout(const RunRequest& request, const TempDir& scratch, BoundHandles& b) {
  switch (request.out) {
    case StdoutKind::Terminal:
      if (request.in != StdinKind::Terminal) {
        bind_stdout_terminal(b);
      } else {
        b.child[1] = lifted(dup(b.child[0].get()), "dup");
        b.stdout_reader = std::move(b.stdin_master);
        b.stdout_peer = std::move(b.stdin_peer);
      }
      break;
    case StdoutKind::SecondTerminal: bind_stdout_terminal(b); break;
    case StdoutKind::File: bind_stdout_file(request, scratch, b, O_WRONLY | O_CREAT | O_TRUNC); break;
    case StdoutKind::ReadOnlyFile: bind_stdout_file(request, scratch, b, O_RDONLY); break;
    case StdoutKind::Pipe:
    case StdoutKind::WidowedPipe: {
      Pipe p = make_pipe();
      b.child[1] = std::move(p.write_end);
      if (request.out == StdoutKind::Pipe) b.stdout_reader = std::move(p.read_end);
      break;
    }
    case StdoutKind::FullNonBlockingPipe: {
      Pipe p = full_nonblocking_pipe(b.filler);
      b.child[1] = std::move(p.write_end);
      b.stdout_reader = std::move(p.read_end);
      break;
    }
    case StdoutKind::SequencedPacketSocket:
    case StdoutKind::DatagramSocket: {
      SocketPair p = make_socket_pair(socket_type_of(request.out));
      b.child[1] = std::move(p.child_end);
      b.stdout_reader = std::move(p.runner_end);
      break;
    }
    case StdoutKind::DevNull: b.child[1] = opened("/dev/null", O_WRONLY); break;
    case StdoutKind::DevFull: b.child[1] = opened("/dev/full", O_WRONLY); break;
    case StdoutKind::Closed: break;
  }
}

void bind_stderr(const RunRequest& request, BoundHandles& b) {
  if (request.err == StderrKind::Closed) return;
  Pipe p = request.err == StderrKind::Pipe ? make_pipe() : full_nonblocking_pipe(b.filler);
  b.child[2] = std::move(p.write_end);
  b.stderr_reader = std::move(p.read_end);
}

}  // namespace

void set_terminal_mode(int fd, TerminalSetting setting) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) fail_errno("tcgetattr");
  set_mode(tio, setting);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) fail_errno("tcsetattr");
}

TerminalMode terminal_mode_of(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) fail_errno("tcgetattr");
  TerminalMode mode;
  mode.input_flags = tio.c_iflag;
  mode.output_flags = tio.c_oflag;
  mode.control_flags = tio.c_cflag;
  mode.local_flags = tio.c_lflag;
  mode.control_characters.assign(reinterpret_cast<const char*>(tio.c_cc), sizeof tio.c_cc);
  return mode;
}

BoundHandles bind_handles(const RunRequest& request, const TempDir& scratch) {
  BoundHandles b;
  bind_stdin(request, scratch, b);
  bind_stdout(request, scratch, b);
  bind_stderr(request, b);
  return b;
}

}  // namespace matris_test
