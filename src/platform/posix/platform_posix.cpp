// POSIX back end of the platform layer.
#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix/descriptor_io.h"
#include "platform/posix/message_socket.h"
#include "platform/posix/terminal_input.h"
#include "platform/shell_conventions.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX leaves declaring it to the program

namespace platform {
namespace {

int fd_of(StdHandle handle) { return static_cast<int>(handle); }

ReadResult read_result_of(std::int32_t n) {
  if (n > 0) return {n, ReadOutcome::Delivered};
  return {0, n == 0 ? ReadOutcome::EndOfFile : ReadOutcome::Failed};
}

bool open_but_not_for_writing(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) == O_RDONLY;
}

WriteFailure failure_of(int error, int fd) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return WriteFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return WriteFailure::AccessDenied;
    case EBADF: return open_but_not_for_writing(fd) ? WriteFailure::AccessDenied : WriteFailure::Other;
    default: return WriteFailure::Other;
  }
}

SpawnFailure spawn_failure_of(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return SpawnFailure::NotFound;
    case EACCES:
    case EPERM: return SpawnFailure::AccessDenied;
    default: return SpawnFailure::Other;
  }
}

std::int32_t wait_for(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) return -1;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// The signals the program ignores for itself, and whether its caller had
// them ignored already: the command of the pause gets them as the caller
// gave them.
struct IgnoredSignal {
  int number;
  bool ignored_by_caller;
};
IgnoredSignal ignored_signals[] = {{SIGPIPE, false}, {SIGXFSZ, false}};

// How a standard handle's reads are made, as classify_handle found it: as
// they come from the descriptor, as a terminal's lines, or as a message
// socket's messages taken whole. A handle not classified yet is read from
// its descriptor.
enum class ReadWay { Descriptor, TerminalLines, WholeMessages };
ReadWay kept_ways[] = {ReadWay::Descriptor, ReadWay::Descriptor, ReadWay::Descriptor};

// Standard input that is no regular file and no character device: a socket
// that keeps its messages apart is read a message at a time. Only standard
// input is asked, once, here: output goes out a record per write whatever
// the type.
ReadWay way_of_stream(StdHandle handle, const struct stat& info) {
  if (handle == StdHandle::Input && S_ISSOCK(info.st_mode) && posix::is_message_socket(fd_of(handle))) {
    return ReadWay::WholeMessages;
  }
  return ReadWay::Descriptor;
}

}  // namespace

void prepare_process() {
  for (IgnoredSignal& s : ignored_signals) s.ignored_by_caller = std::signal(s.number, SIG_IGN) == SIG_IGN;
}

HandleKind classify_handle(StdHandle handle) {
  struct stat info {};
  HandleKind kind = HandleKind::OtherDevice;
  ReadWay way = ReadWay::Descriptor;
  if (fstat(fd_of(handle), &info) == 0) {
    if (S_ISREG(info.st_mode)) {
      kind = HandleKind::RegularFile;
    } else if (!S_ISCHR(info.st_mode)) {
      kind = HandleKind::Stream;
      way = way_of_stream(handle, info);
    } else if (handle == StdHandle::Input && posix::learn_terminal_input()) {
      // Only a usable character device on standard input is asked whether
      // it is a terminal: once, here, so that no read has to ask whether it
      // is one (a terminal's reads ask only its mode, where a line begins).
      kind = HandleKind::Terminal;
      way = ReadWay::TerminalLines;
    }
  }
  kept_ways[static_cast<std::size_t>(handle)] = way;
  return kind;
}

ReadResult read_request(StdHandle handle, std::uint8_t* buffer, std::int32_t capacity) {
  if (capacity <= 0) return {0, ReadOutcome::EndOfFile};
  switch (kept_ways[static_cast<std::size_t>(handle)]) {
    case ReadWay::TerminalLines: return read_result_of(posix::read_terminal(buffer, capacity));
    case ReadWay::WholeMessages: return read_result_of(posix::read_message_socket(fd_of(handle), buffer, capacity));
    case ReadWay::Descriptor: break;
  }
  return read_result_of(posix::read_descriptor(fd_of(handle), buffer, capacity));
}

WriteResult write_request(StdHandle handle, const std::uint8_t* bytes, std::int32_t count) {
  int fd = fd_of(handle);
  std::int32_t written = 0;
  while (written < count) {
    ssize_t n = write(fd, bytes + written, static_cast<std::size_t>(count - written));
    if (n > 0) {
      written += static_cast<std::int32_t>(n);
    } else if (n == 0) {
      return {written, WriteFailure::None};
    } else if (posix::would_block(errno)) {
      if (!posix::wait_until_ready(fd, posix::Readiness::ForWriting)) return {written, WriteFailure::Other};
    } else if (errno != EINTR) {
      return {written, failure_of(errno, fd)};
    }
  }
  return {written, WriteFailure::None};
}

bool query_os_is_nt_family() { return true; }

const char* next_environment_entry(std::size_t& cursor) {
  if (environ == nullptr || environ[cursor] == nullptr) return nullptr;
  return environ[cursor++];
}

bool file_exists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

SpawnResult start_program_and_wait(const char* path, const CommandArguments& arguments) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return {SpawnFailure::Other, 0};
  // The signals the program ignores for itself go back to their default
  // action in the command, unless the caller had them ignored already: the
  // command gets the signal actions the caller gave the program (the signal
  // mask is passed on unchanged anyway).
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const IgnoredSignal& s : ignored_signals) {
    if (!s.ignored_by_caller) sigaddset(&defaults, s.number);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  char* argv[] = {const_cast<char*>(arguments.program_name), const_cast<char*>(arguments.switch_text),
                  const_cast<char*>(arguments.command_text), nullptr};
  pid_t child = 0;
  int error = posix_spawn(&child, path, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return {spawn_failure_of(error), 0};
  return {SpawnFailure::None, wait_for(child)};
}

void* allocate_memory(std::size_t size) { return std::malloc(size); }

void release_memory(void* memory) { std::free(memory); }

void exit_process(std::int32_t status) { _exit(status); }

// The longest path this system's calls take: PATH_MAX less the terminating zero byte.
constexpr ShellConventions conventions = posix_shell_conventions(PATH_MAX - 1);

const ShellConventions& shell_conventions() { return conventions; }

}  // namespace platform
