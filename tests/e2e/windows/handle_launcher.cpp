// Starts a program with standard handles that a Unix parent cannot give a
// Windows program, and exits with the program's exit code:
//   handle_launcher.exe STDIN STDOUT PROGRAM [read-line] [detached]
//                       [no-stderr | stderr-file]
// STDIN:  inherit         the launcher's own standard input
//         none            no standard input handle at all (NULL)
//         overlapped-pipe a named pipe end opened for overlapped I/O; the
//                         launcher copies its own standard input into it
//         port-pipe       a named pipe end opened for overlapped I/O and
//                         bound to an I/O completion port of the launcher's,
//                         as an asynchronous runtime binds its own pipes
//         nowait-pipe     a named pipe end in non-blocking mode (PIPE_NOWAIT)
//                         that the launcher fills late: it holds the input
//                         back a while after it arrives
//         message-pipe    a named pipe end in message mode: each piece of
//                         input the launcher reads is one message
//         overlapped-file stdin.txt in the working directory, opened for
//                         overlapped I/O
//         header-file     stdin.txt opened for overlapped I/O, its file
//                         pointer set past its first line, as a parent that
//                         wrote a header leaves it
//         disconnecting-pipe the client end of a named pipe: the launcher,
//                         its server, once its own input ends, waits until
//                         the program has read everything (FlushFileBuffers)
//                         and disconnects the pipe
//         empty-message-pipe a named pipe end in message mode, whose first
//                         message is an empty one; then as message-pipe
//         console-without-line-input the launcher's own console, whose
//                         line input (and with it echo) the launcher turns
//                         off before the start (SetConsoleMode)
//         plain-file      stdin.txt, opened without FILE_FLAG_OVERLAPPED
//         late-client-pipe the server end of a named pipe, handed over
//                         before its client connects: the launcher opens
//                         the client end a second after the start
//         late-client-overlapped-pipe as late-client-pipe, the server end
//                         opened for overlapped I/O
//         late-client-nowait-pipe as late-client-pipe, in non-blocking mode
// STDOUT: inherit         the launcher's own standard output
//         none            no standard output handle at all (NULL)
//         read-only       stdout.txt in the working directory, opened
//                         GENERIC_READ only (made empty first)
//         overlapped-pipe a named pipe end opened for overlapped I/O; the
//                         launcher copies what arrives to its own output
//         port-pipe       as for STDIN, copied to the launcher's output
//         nowait-pipe     a named pipe end in non-blocking mode, with a
//                         buffer smaller than a record, that the launcher
//                         drains late and slowly
//         overlapped-file stdout.txt in the working directory, made empty
//                         and opened for overlapped I/O
//         existing-file   stdout.txt as it is, opened for overlapped I/O
//         append-file     stdout.txt as it is, opened for overlapped I/O and
//                         for appending only (FILE_APPEND_DATA)
//         shared-file     stdout.txt made empty and opened for overlapped
//                         I/O; standard error is a copy of the same handle,
//                         as 2>&1 makes it
//         message-pipe    a named pipe end in message mode that the launcher
//                         reads a message at a time
//         nowait-message-pipe a named pipe end in message mode and
//                         non-blocking, that the launcher starts to read late
//         polled-nowait-pipe the client end of a named pipe, non-blocking,
//                         with a buffer smaller than a record, that the
//                         launcher reads only once PeekNamedPipe shows bytes
//                         (no read of its stays pending)
//         plain-file      stdout.txt made empty, opened without
//                         FILE_FLAG_OVERLAPPED
//         second-open-file stdout.txt made empty and opened for overlapped
//                         I/O; standard error is a second open of the same
//                         file, with a file pointer of its own, as
//                         >f 2<>f makes it
//         second-open-plain-file as second-open-file, both opened without
//                         FILE_FLAG_OVERLAPPED
//         late-client-pipe, late-client-overlapped-pipe,
//         late-client-nowait-pipe as for STDIN; the launcher copies what
//                         arrives to its own output
// Standard error is the launcher's own, but with shared-file and the
// second-open files, and with no-stderr (no handle at all, NULL) or
// stderr-file (stderr.txt in the working directory, made empty).
// With detached, the program is started with DETACHED_PROCESS: it has no
// console, as under a parent that has none.
// With a message pipe on STDOUT, the launcher writes the length of each
// message it got, in decimal and each followed by a comma, to messages.txt
// in the working directory.
// With a port-pipe, the launcher, once the program has ended, counts the
// completion packets that reached its port and writes the count in decimal
// to packets.txt in the working directory.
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
// Exit codes of the launcher itself: 120 bad arguments, 121 a handle (or a
// file of its own) could not be made, 122 the program could not be started.
#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kPipeBuffer = 64;
// A non-blocking pipe's buffer: smaller than most records, so that a record
// goes through only in pieces.
constexpr DWORD kSmallPipeBuffer = 16;
// The launcher's read on the program's input pipe, and its write on the
// program's output pipe: more than the pipe holds, so that it stays pending.
constexpr DWORD kRivalReadBytes = 16;
constexpr DWORD kRivalWriteBytes = 4 * kPipeBuffer;

enum class Mode {
  Inherit,
  None,
  OverlappedPipe,
  PortPipe,
  NowaitPipe,
  MessagePipe,
  NowaitMessagePipe,
  PolledNowaitPipe,
  DisconnectingPipe,
  EmptyMessagePipe,
  ConsoleWithoutLineInput,
  OverlappedFile,
  HeaderFile,
  ExistingFile,
  AppendFile,
  SharedFile,
  ReadOnly,
  PlainFile,
  LateClientPipe,
  LateClientOverlappedPipe,
  LateClientNowaitPipe,
  SecondOpenFile,
  SecondOpenPlainFile,
  Bad
};

Mode mode_of(const char* text) {
  struct Name {
    const char* text;
    Mode mode;
  };
  static const Name names[] = {{"inherit", Mode::Inherit},
                               {"none", Mode::None},
                               {"overlapped-pipe", Mode::OverlappedPipe},
                               {"port-pipe", Mode::PortPipe},
                               {"nowait-pipe", Mode::NowaitPipe},
                               {"message-pipe", Mode::MessagePipe},
                               {"nowait-message-pipe", Mode::NowaitMessagePipe},
                               {"polled-nowait-pipe", Mode::PolledNowaitPipe},
                               {"disconnecting-pipe", Mode::DisconnectingPipe},
                               {"empty-message-pipe", Mode::EmptyMessagePipe},
                               {"console-without-line-input", Mode::ConsoleWithoutLineInput},
                               {"overlapped-file", Mode::OverlappedFile},
                               {"header-file", Mode::HeaderFile},
                               {"existing-file", Mode::ExistingFile},
                               {"append-file", Mode::AppendFile},
                               {"shared-file", Mode::SharedFile},
                               {"read-only", Mode::ReadOnly},
                               {"plain-file", Mode::PlainFile},
                               {"late-client-pipe", Mode::LateClientPipe},
                               {"late-client-overlapped-pipe", Mode::LateClientOverlappedPipe},
                               {"late-client-nowait-pipe", Mode::LateClientNowaitPipe},
                               {"second-open-file", Mode::SecondOpenFile},
                               {"second-open-plain-file", Mode::SecondOpenPlainFile}};
  for (const Name& name : names) {
    if (std::strcmp(text, name.text) == 0) return name.mode;
  }
  return Mode::Bad;
}

// The modes whose client end the launcher opens only after the start.
bool is_late_client(Mode mode) {
  return mode == Mode::LateClientPipe || mode == Mode::LateClientOverlappedPipe || mode == Mode::LateClientNowaitPipe;
}

// How long after the start the launcher opens the client end of a late
// client's pipe.
constexpr DWORD kLateClientMilliseconds = 1000;

bool is_pipe(Mode mode) {
  return mode == Mode::OverlappedPipe || mode == Mode::PortPipe || mode == Mode::NowaitPipe ||
         mode == Mode::MessagePipe || mode == Mode::NowaitMessagePipe || mode == Mode::PolledNowaitPipe ||
         mode == Mode::DisconnectingPipe || mode == Mode::EmptyMessagePipe || is_late_client(mode);
}

bool is_message_pipe(Mode mode) {
  return mode == Mode::MessagePipe || mode == Mode::NowaitMessagePipe || mode == Mode::EmptyMessagePipe;
}

// The modes in which the program gets the client end of the pipe.
bool program_is_client(Mode mode) { return mode == Mode::PolledNowaitPipe || mode == Mode::DisconnectingPipe; }

// A pipe whose program end (the server end) is inheritable and made as the
// mode asks; the launcher's end is an ordinary synchronous handle.
struct Pipe {
  HANDLE program_end = INVALID_HANDLE_VALUE;
  HANDLE launcher_end = INVALID_HANDLE_VALUE;
  char name[64] = "";
};

DWORD pipe_mode_of(Mode mode) {
  DWORD pipe_mode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;
  if (is_message_pipe(mode)) pipe_mode = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT;
  if (mode == Mode::NowaitPipe || mode == Mode::LateClientNowaitPipe) {
    pipe_mode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT;
  }
  if (mode == Mode::NowaitMessagePipe) pipe_mode = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT;
  return pipe_mode;
}

// The pipe with the program's end as the server end, inheritable and made
// as the mode asks; the launcher's end is an ordinary synchronous handle
// (reading messages as messages), made now but for a late client.
bool make_server_pipe(const char* name, bool program_reads, Mode mode, Pipe& pipe) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  DWORD open_mode = program_reads ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND;
  if (mode == Mode::OverlappedPipe || mode == Mode::PortPipe || mode == Mode::LateClientOverlappedPipe) {
    open_mode |= FILE_FLAG_OVERLAPPED;
  }
  const DWORD buffer = mode == Mode::NowaitPipe ? kSmallPipeBuffer : kPipeBuffer;
  pipe.program_end = CreateNamedPipeA(name, open_mode, pipe_mode_of(mode), 1, buffer, buffer, 0, &inheritable);
  if (pipe.program_end == INVALID_HANDLE_VALUE) return false;
  if (is_late_client(mode)) return true;
  const DWORD access = program_reads ? GENERIC_WRITE : GENERIC_READ | FILE_WRITE_ATTRIBUTES;
  pipe.launcher_end = CreateFileA(name, access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe.launcher_end == INVALID_HANDLE_VALUE) return false;
  DWORD read_mode = PIPE_READMODE_MESSAGE;
  return program_reads || !is_message_pipe(mode) ||
         SetNamedPipeHandleState(pipe.launcher_end, &read_mode, nullptr, nullptr);
}

// The pipe with the program's end as the client end, inheritable, which a
// polled pipe makes non-blocking, with the right to ask its state; the
// launcher's end is the server end.
bool make_client_pipe(const char* name, bool program_reads, Mode mode, Pipe& pipe) {
  const DWORD buffer = mode == Mode::PolledNowaitPipe ? kSmallPipeBuffer : kPipeBuffer;
  pipe.launcher_end = CreateNamedPipeA(name, program_reads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, buffer, buffer, 0, nullptr);
  if (pipe.launcher_end == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  const DWORD access = program_reads ? GENERIC_READ : GENERIC_WRITE | FILE_READ_ATTRIBUTES;
  pipe.program_end = CreateFileA(name, access, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
  if (pipe.program_end == INVALID_HANDLE_VALUE) return false;
  DWORD nowait = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  return mode != Mode::PolledNowaitPipe || SetNamedPipeHandleState(pipe.program_end, &nowait, nullptr, nullptr);
}

bool make_pipe(const char* name, bool program_reads, Mode mode, Pipe& pipe) {
  lstrcpynA(pipe.name, name, sizeof pipe.name);
  if (program_is_client(mode)) return make_client_pipe(name, program_reads, mode, pipe);
  return make_server_pipe(name, program_reads, mode, pipe);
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

// `count` bytes into a file of the working directory, made afresh.
bool write_file(const char* name, const char* bytes, DWORD count) {
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = count == 0 || write_all(file, bytes, count);
  CloseHandle(file);
  return ok;
}

// The launcher's own pending transfers; they outlive the calls that start them.
OVERLAPPED rival_read;
OVERLAPPED rival_write;
char rival_read_bytes[kRivalReadBytes];
char rival_write_bytes[kRivalWriteBytes];
Mode input_mode = Mode::Inherit;
Mode output_mode = Mode::Inherit;
Pipe input_pipe;
Pipe output_pipe;
HANDLE port = nullptr;

// How long the launcher's own transfer stays the only one completed, while
// the program's waits: a program that takes that completion for its own
// returns within this time. A non-blocking pipe stays empty, or full, as long.
constexpr DWORD kSettleMilliseconds = 300;

// A late client's end of the program's pipe, opened a while after the start
// with `access`; an ordinary synchronous handle.
bool connect_late(Pipe& pipe, DWORD access) {
  Sleep(kLateClientMilliseconds);
  pipe.launcher_end = CreateFileA(pipe.name, access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  return pipe.launcher_end != INVALID_HANDLE_VALUE;
}

// The end of the input on the program's pipe: a disconnecting server
// waits until the program has read everything and disconnects it; any other
// pipe is closed.
void end_input_pipe() {
  if (input_mode == Mode::DisconnectingPipe) {
    FlushFileBuffers(input_pipe.launcher_end);
    DisconnectNamedPipe(input_pipe.launcher_end);
  }
  CloseHandle(input_pipe.launcher_end);
}

// Standard input into the program's pipe. On an overlapped pipe, the pending
// read of the launcher's own is served first: it takes the bytes written
// ahead of the input, once the input has begun to arrive (the program is
// reading by then). A non-blocking pipe stays empty a while longer. An
// empty-message pipe gets its empty message first. A late client connects
// first.
DWORD WINAPI pump_input(void*) {
  if (is_late_client(input_mode) && !connect_late(input_pipe, GENERIC_WRITE)) return 0;
  char buffer[4096];
  bool first = true;
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    if (first && input_mode == Mode::OverlappedPipe) {
      char filler[kRivalReadBytes];
      std::memset(filler, '#', sizeof filler);
      if (!write_all(input_pipe.launcher_end, filler, sizeof filler)) break;
    }
    DWORD none = 0;
    if (first && input_mode == Mode::EmptyMessagePipe && !WriteFile(input_pipe.launcher_end, "", 0, &none, nullptr)) {
      break;
    }
    if (first && (input_mode == Mode::OverlappedPipe || input_mode == Mode::NowaitPipe)) Sleep(kSettleMilliseconds);
    first = false;
    // On a message pipe, each piece is one message.
    if (!write_all(input_pipe.launcher_end, buffer, got)) break;
  }
  end_input_pipe();
  // The pump ends with the launcher, never by itself: under Wine 10 a thread
  // that ends as the launcher exits can be taken for its last one and give
  // the launcher's exit status as 0, its own.
  Sleep(INFINITE);
  return 0;
}

// On an overlapped pipe, the launcher's own bytes come first: they were
// queued before the program started. Reading starts once the program's first
// write waits behind them (the pipe then holds more than those bytes), or
// after five seconds; then the launcher's own bytes alone are read, which
// completes its write only.
bool skip_rival_bytes() {
  for (int tries = 0; tries < 500; ++tries) {
    DWORD available = 0;
    if (!PeekNamedPipe(output_pipe.launcher_end, nullptr, 0, nullptr, &available, nullptr) ||
        available > kRivalWriteBytes) {
      break;
    }
    Sleep(10);
  }
  char buffer[kRivalWriteBytes];
  DWORD got = 0;
  for (DWORD skip = kRivalWriteBytes; skip > 0; skip -= got) {
    if (!ReadFile(output_pipe.launcher_end, buffer, skip, &got, nullptr) || got == 0) return false;
  }
  return true;
}

// The lengths of the messages read from a message pipe, each followed by a
// comma.
char message_lengths[8192];
int message_lengths_size = 0;

void note_message(DWORD length) {
  if (message_lengths_size < static_cast<int>(sizeof message_lengths) - 16) {
    message_lengths_size += wsprintfA(message_lengths + message_lengths_size, "%lu,", length);
  }
}

// One read of the program's pipe, of at most `piece` bytes. A polled pipe
// is read only once it shows bytes, and only those: no read waits on it.
BOOL read_output(char* buffer, DWORD piece, DWORD* got) {
  if (output_mode != Mode::PolledNowaitPipe) return ReadFile(output_pipe.launcher_end, buffer, piece, got, nullptr);
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(output_pipe.launcher_end, nullptr, 0, nullptr, &available, nullptr)) return FALSE;
    if (available > 0) {
      return ReadFile(output_pipe.launcher_end, buffer, available < piece ? available : piece, got, nullptr);
    }
    Sleep(5);
  }
}

// The program's pipe into standard output. A non-blocking pipe is left full
// a while, and then read a few bytes at a time, slowly; a non-blocking
// message pipe is left full a while. A late client connects first.
DWORD WINAPI pump_output(void*) {
  if (is_late_client(output_mode) && !connect_late(output_pipe, GENERIC_READ)) return 0;
  if (output_mode == Mode::OverlappedPipe && !skip_rival_bytes()) return 0;
  if (output_mode == Mode::OverlappedPipe || output_mode == Mode::NowaitPipe ||
      output_mode == Mode::NowaitMessagePipe) {
    Sleep(kSettleMilliseconds);
  }
  char buffer[4096];
  const DWORD piece = output_mode == Mode::NowaitPipe ? kSmallPipeBuffer : sizeof buffer;
  DWORD got = 0;
  while (read_output(buffer, piece, &got) && got > 0) {
    if (is_message_pipe(output_mode)) note_message(got);
    if (!write_all(GetStdHandle(STD_OUTPUT_HANDLE), buffer, got)) break;
    if (output_mode == Mode::NowaitPipe) Sleep(5);
  }
  return 0;
}

// The completion packets that reached the port, into packets.txt.
bool record_packets() {
  DWORD count = 0;
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* overlapped = nullptr;
  while (GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, 0) || overlapped != nullptr) ++count;
  char text[16];
  const int length = wsprintfA(text, "%lu", count);
  return write_file("packets.txt", text, static_cast<DWORD>(length));
}

// The next line at the launcher's standard input into next-line.txt.
bool record_next_line() {
  char line[512];
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &got, nullptr)) got = 0;
  return write_file("next-line.txt", line, got);
}

// A file of the working directory, inheritable, opened with `flags` beside
// its attributes.
HANDLE inheritable_file(const char* name, DWORD access, DWORD disposition, DWORD flags) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, disposition,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// A file of the working directory opened for overlapped I/O, inheritable.
HANDLE overlapped_file(const char* name, DWORD access, DWORD disposition) {
  return inheritable_file(name, access, disposition, FILE_FLAG_OVERLAPPED);
}

// stdin.txt opened for overlapped I/O with its file pointer past its first
// line (or at its end when it has no line end).
HANDLE file_past_header() {
  HANDLE plain = CreateFileA("stdin.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (plain == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
  char bytes[512];
  DWORD got = 0;
  const BOOL read = ReadFile(plain, bytes, sizeof bytes, &got, nullptr);
  CloseHandle(plain);
  if (!read) return INVALID_HANDLE_VALUE;
  DWORD header = 0;
  while (header < got && bytes[header++] != '\n') {
  }
  HANDLE file = overlapped_file("stdin.txt", GENERIC_READ, OPEN_EXISTING);
  if (file != INVALID_HANDLE_VALUE && SetFilePointer(file, static_cast<LONG>(header), nullptr, FILE_BEGIN) != header) {
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

// The program's end of a pipe as `mode` makes it; an overlapped pipe gets
// the launcher's own pending transfer, a port pipe the port.
HANDLE program_pipe_end(bool program_reads, Mode mode, Pipe& pipe) {
  char name[64];
  wsprintfA(name, "\\\\.\\pipe\\matris-e2e-%s-%lu", program_reads ? "in" : "out", GetCurrentProcessId());
  if (!make_pipe(name, program_reads, mode, pipe)) return INVALID_HANDLE_VALUE;
  if (mode == Mode::PortPipe) {
    port = CreateIoCompletionPort(pipe.program_end, port, program_reads ? 1 : 2, 0);
    if (port == nullptr) return INVALID_HANDLE_VALUE;
  }
  if (mode != Mode::OverlappedPipe) return pipe.program_end;
  BOOL started = FALSE;
  if (program_reads) {
    started = ReadFile(pipe.program_end, rival_read_bytes, kRivalReadBytes, nullptr, &rival_read);
  } else {
    std::memset(rival_write_bytes, '#', sizeof rival_write_bytes);
    started = WriteFile(pipe.program_end, rival_write_bytes, kRivalWriteBytes, nullptr, &rival_write);
  }
  if (started || GetLastError() != ERROR_IO_PENDING) return INVALID_HANDLE_VALUE;
  return pipe.program_end;
}

// The launcher's console with line input and echo turned off, as a parent
// that reads keys one by one leaves it.
HANDLE console_without_line_input() {
  HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode) ||
      !SetConsoleMode(console, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT))) {
    return INVALID_HANDLE_VALUE;
  }
  return console;
}

// The program's standard input as `mode` makes it.
HANDLE input_handle(Mode mode) {
  if (mode == Mode::None) return nullptr;
  if (mode == Mode::ConsoleWithoutLineInput) return console_without_line_input();
  if (mode == Mode::OverlappedFile) return overlapped_file("stdin.txt", GENERIC_READ, OPEN_EXISTING);
  if (mode == Mode::HeaderFile) return file_past_header();
  if (mode == Mode::PlainFile) return inheritable_file("stdin.txt", GENERIC_READ, OPEN_EXISTING, 0);
  if (is_pipe(mode)) return program_pipe_end(true, mode, input_pipe);
  return GetStdHandle(STD_INPUT_HANDLE);
}

// The program's standard output as `mode` makes it.
HANDLE output_handle(Mode mode) {
  switch (mode) {
    case Mode::None: return nullptr;
    case Mode::OverlappedFile:
    case Mode::SecondOpenFile:
    case Mode::SharedFile: return overlapped_file("stdout.txt", GENERIC_WRITE, CREATE_ALWAYS);
    case Mode::PlainFile:
    case Mode::SecondOpenPlainFile: return inheritable_file("stdout.txt", GENERIC_WRITE, CREATE_ALWAYS, 0);
    case Mode::ExistingFile: return overlapped_file("stdout.txt", GENERIC_WRITE, OPEN_EXISTING);
    case Mode::AppendFile: return overlapped_file("stdout.txt", FILE_APPEND_DATA, OPEN_EXISTING);
    case Mode::ReadOnly: break;
    default: return is_pipe(mode) ? program_pipe_end(false, mode, output_pipe) : GetStdHandle(STD_OUTPUT_HANDLE);
  }
  if (!write_file("stdout.txt", "", 0)) return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  return CreateFileA("stdout.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// What the program's standard error is, beside the launcher's own.
enum class ErrorChoice { Inherit, None, File };

// The program's standard error: the launcher's own, with shared-file a copy
// of the program's standard output, with a second-open file a second open of
// stdout.txt; or as `choice` says.
HANDLE error_handle(Mode mode, HANDLE output, ErrorChoice choice) {
  if (mode == Mode::SecondOpenFile) return overlapped_file("stdout.txt", GENERIC_WRITE, OPEN_EXISTING);
  if (mode == Mode::SecondOpenPlainFile) return inheritable_file("stdout.txt", GENERIC_WRITE, OPEN_EXISTING, 0);
  if (choice == ErrorChoice::None) return nullptr;
  if (choice == ErrorChoice::File) return inheritable_file("stderr.txt", GENERIC_WRITE, CREATE_ALWAYS, 0);
  if (mode != Mode::SharedFile) return GetStdHandle(STD_ERROR_HANDLE);
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  return copy;
}

// The options after PROGRAM.
struct Options {
  bool read_line = false;
  bool detached = false;
  ErrorChoice error = ErrorChoice::Inherit;
};

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 4; i < argc; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "read-line") == 0) {
      options.read_line = true;
    } else if (std::strcmp(option, "detached") == 0) {
      options.detached = true;
    } else if (std::strcmp(option, "no-stderr") == 0) {
      options.error = ErrorChoice::None;
    } else if (std::strcmp(option, "stderr-file") == 0) {
      options.error = ErrorChoice::File;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (argc < 4 || !parse_options(argc, argv, options)) return 120;
  input_mode = mode_of(argv[1]);
  output_mode = mode_of(argv[2]);
  if (input_mode == Mode::Bad || input_mode == Mode::ReadOnly || output_mode == Mode::Bad ||
      input_mode == Mode::ExistingFile || input_mode == Mode::AppendFile || input_mode == Mode::SharedFile ||
      input_mode == Mode::SecondOpenFile || input_mode == Mode::SecondOpenPlainFile ||
      output_mode == Mode::HeaderFile) {
    return 120;
  }

  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_handle(input_mode);
  startup.hStdOutput = output_handle(output_mode);
  startup.hStdError = error_handle(output_mode, startup.hStdOutput, options.error);
  if (startup.hStdInput == INVALID_HANDLE_VALUE || startup.hStdOutput == INVALID_HANDLE_VALUE ||
      startup.hStdError == INVALID_HANDLE_VALUE) {
    return 121;
  }

  char command_line[MAX_PATH + 3];
  wsprintfA(command_line, "\"%s\"", argv[3]);
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  const DWORD flags = options.detached ? DETACHED_PROCESS : 0;
  if (!CreateProcessA(argv[3], command_line, nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process)) {
    return 122;
  }
  CloseHandle(process.hThread);

  // The input pump may still wait for input that the program never took; it
  // ends with the launcher.
  if (is_pipe(input_mode)) CreateThread(nullptr, 0, pump_input, nullptr, 0, nullptr);
  HANDLE output_pump = nullptr;
  if (is_pipe(output_mode)) output_pump = CreateThread(nullptr, 0, pump_output, nullptr, 0, nullptr);

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  if (output_pump != nullptr) {
    // The program's copy is gone: the pump meets the end of the pipe once the
    // launcher lets go of its own.
    CloseHandle(output_pipe.program_end);
    WaitForSingleObject(output_pump, 10000);
  }
  if (port != nullptr && !record_packets()) return 121;
  if (is_message_pipe(output_mode) && !write_file("messages.txt", message_lengths, message_lengths_size)) return 121;
  if (options.read_line && !record_next_line()) return 121;
  return static_cast<int>(exit_code);
}
