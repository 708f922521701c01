// Starts a program with standard handles that a Unix parent cannot give a
// Windows program, and exits with the program's exit code:
//   handle_launcher.exe STDIN STDOUT PROGRAM
// STDIN:  inherit         the launcher's own standard input
//         none            no standard input handle at all (NULL)
//         overlapped-pipe a named pipe end opened for overlapped I/O; the
//                         launcher copies its own standard input into it
// STDOUT: inherit         the launcher's own standard output
//         read-only       stdout.txt in the working directory, opened
//                         GENERIC_READ only (made empty first)
//         overlapped-pipe a named pipe end opened for overlapped I/O; the
//                         launcher copies what arrives to its own output
// Standard error is always the launcher's own.
// With read-line, the launcher, once the program has ended, makes one read
// request of its own standard input and writes the bytes it gets to
// next-line.txt in the working directory, as a shell reads its next command:
// at a console, the next line typed, through its CR LF.
//
// On an overlapped pipe end the launcher keeps a transfer of its own pending
// on the very same pipe end, with no event in its OVERLAPPED, as another user
// of a shared handle does: its completion signals the handle that a
// synchronous-looking call without an OVERLAPPED waits on. The launcher's
// transfers move bytes of its own, which never reach the program or the
// launcher's output.
//
// Exit codes of the launcher itself: 120 bad arguments, 121 a handle (or
// next-line.txt) could not be made, 122 the program could not be started.
#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kPipeBuffer = 64;
// The launcher's read on the program's input pipe, and its write on the
// program's output pipe: more than the pipe holds, so that it stays pending.
constexpr DWORD kRivalReadBytes = 16;
constexpr DWORD kRivalWriteBytes = 4 * kPipeBuffer;

enum class Mode { Inherit, None, OverlappedPipe, ReadOnly, Bad };

Mode mode_of(const char* text) {
  if (std::strcmp(text, "inherit") == 0) return Mode::Inherit;
  if (std::strcmp(text, "none") == 0) return Mode::None;
  if (std::strcmp(text, "overlapped-pipe") == 0) return Mode::OverlappedPipe;
  if (std::strcmp(text, "read-only") == 0) return Mode::ReadOnly;
  return Mode::Bad;
}

// A pipe whose program end is overlapped and inheritable; the launcher's end
// is an ordinary synchronous handle.
struct Pipe {
  HANDLE program_end = INVALID_HANDLE_VALUE;
  HANDLE launcher_end = INVALID_HANDLE_VALUE;
};

bool make_pipe(const char* name, bool program_reads, Pipe& pipe) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  const DWORD direction = program_reads ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND;
  pipe.program_end =
      CreateNamedPipeA(name, direction | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                       kPipeBuffer, kPipeBuffer, 0, &inheritable);
  if (pipe.program_end == INVALID_HANDLE_VALUE) return false;
  pipe.launcher_end =
      CreateFileA(name, program_reads ? GENERIC_WRITE : GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  return pipe.launcher_end != INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE file, const char* bytes, DWORD count) {
  while (count > 0) {
    DWORD done = 0;
    if (!WriteFile(file, bytes, count, &done, nullptr) || done == 0) return false;
    bytes += done;
    count -= done;
  }
  return true;
}

// The launcher's own pending transfers; they outlive the calls that start them.
OVERLAPPED rival_read;
OVERLAPPED rival_write;
char rival_read_bytes[kRivalReadBytes];
char rival_write_bytes[kRivalWriteBytes];
Pipe input_pipe;
Pipe output_pipe;

// How long the launcher's own transfer stays the only one completed, while
// the program's waits: a program that takes that completion for its own
// returns within this time.
constexpr DWORD kSettleMilliseconds = 300;

// Standard input into the program's pipe. The pending read of the launcher's
// own is served first: it takes the bytes written ahead of the input, once
// the input has begun to arrive (the program is reading by then).
DWORD WINAPI pump_input(void*) {
  char buffer[4096];
  bool first = true;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    if (first) {
      char filler[kRivalReadBytes];
      std::memset(filler, '#', sizeof filler);
      if (!write_all(input_pipe.launcher_end, filler, sizeof filler)) break;
      Sleep(kSettleMilliseconds);
      first = false;
    }
    if (!write_all(input_pipe.launcher_end, buffer, got)) break;
  }
  CloseHandle(input_pipe.launcher_end);
  return 0;
}

// The program's pipe into standard output, without the launcher's own bytes,
// which come first: they were queued before the program started. Reading
// starts once the program's first write waits behind them (the pipe then holds
// more than those bytes), or after five seconds.
DWORD WINAPI pump_output(void*) {
  for (int tries = 0; tries < 500; ++tries) {
    DWORD available = 0;
    if (!PeekNamedPipe(output_pipe.launcher_end, nullptr, 0, nullptr, &available, nullptr) ||
        available > kRivalWriteBytes) {
      break;
    }
    Sleep(10);
  }
  // The launcher's own bytes alone first, which completes its write only.
  char buffer[4096];
  DWORD got = 0;
  for (DWORD skip = kRivalWriteBytes; skip > 0; skip -= got) {
    if (!ReadFile(output_pipe.launcher_end, buffer, skip, &got, nullptr) || got == 0) return 0;
  }
  Sleep(kSettleMilliseconds);
  while (ReadFile(output_pipe.launcher_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    if (!write_all(GetStdHandle(STD_OUTPUT_HANDLE), buffer, got)) break;
  }
  return 0;
}

// The next line at the launcher's standard input into next-line.txt.
bool record_next_line() {
  char line[512];
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &got, nullptr)) got = 0;
  HANDLE file = CreateFileA("next-line.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = got == 0 || write_all(file, line, got);
  CloseHandle(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "read-line") == 0)) return 120;
  const Mode in = mode_of(argv[1]);
  const Mode out = mode_of(argv[2]);
  if (in == Mode::Bad || in == Mode::ReadOnly || out == Mode::Bad || out == Mode::None) return 120;

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

  char name[64];
  if (in == Mode::None) startup.hStdInput = nullptr;
  if (in == Mode::OverlappedPipe) {
    wsprintfA(name, "\\\\.\\pipe\\matris-e2e-in-%lu", GetCurrentProcessId());
    if (!make_pipe(name, true, input_pipe)) return 121;
    if (ReadFile(input_pipe.program_end, rival_read_bytes, kRivalReadBytes, nullptr, &rival_read) ||
        GetLastError() != ERROR_IO_PENDING) {
      return 121;
    }
    startup.hStdInput = input_pipe.program_end;
  }
  if (out == Mode::ReadOnly) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE made = CreateFileA("stdout.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE) return 121;
    CloseHandle(made);
    startup.hStdOutput = CreateFileA("stdout.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (startup.hStdOutput == INVALID_HANDLE_VALUE) return 121;
  }
  if (out == Mode::OverlappedPipe) {
    wsprintfA(name, "\\\\.\\pipe\\matris-e2e-out-%lu", GetCurrentProcessId());
    if (!make_pipe(name, false, output_pipe)) return 121;
    std::memset(rival_write_bytes, '#', sizeof rival_write_bytes);
    if (WriteFile(output_pipe.program_end, rival_write_bytes, kRivalWriteBytes, nullptr, &rival_write) ||
        GetLastError() != ERROR_IO_PENDING) {
      return 121;
    }
    startup.hStdOutput = output_pipe.program_end;
  }

  char command_line[MAX_PATH + 3];
  wsprintfA(command_line, "\"%s\"", argv[3]);
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  if (!CreateProcessA(argv[3], command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    return 122;
  }
  CloseHandle(process.hThread);

  // The input pump may still wait for input that the program never took; it
  // ends with the launcher.
  if (in == Mode::OverlappedPipe) CreateThread(nullptr, 0, pump_input, nullptr, 0, nullptr);
  HANDLE output_pump = nullptr;
  if (out == Mode::OverlappedPipe) output_pump = CreateThread(nullptr, 0, pump_output, nullptr, 0, nullptr);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  if (output_pump != nullptr) {
    // The program's copy is gone: the pump meets the end of the pipe once the
    // launcher lets go of its own.
    CloseHandle(output_pipe.program_end);
    WaitForSingleObject(output_pump, 10000);
  }
  if (argc == 5 && !record_next_line()) return 121;
  return static_cast<int>(exit_code);
}
