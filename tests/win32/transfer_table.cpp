// The Win32 back end's transfer routines and its classification of the
// standard handles, run against scripted answers of the system
// (scripted_os_calls.h): each case classifies one standard handle and makes
// read and write requests on it, each answered by the rows of its script,
// and names what it rests on: the Microsoft page whose words the back end
// follows where Wine cannot show the behaviour, or what the case shows.
//   transfer_table.exe        runs every case, each in a process of its own
//                             (the back end's state is the process's), and
//                             exits with 1 when any failed
//   transfer_table.exe N      runs case N alone
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scripted_os_calls.h"

namespace {

using platform::HandleKind;
using platform::ReadOutcome;
using platform::StdHandle;
using platform::WriteFailure;
using scripted::Answer;
using scripted::Call;
using scripted::no_overlapped;

// ---------------------------------------------------------------------------
// The answers of a classification.

constexpr DWORD std_handle_value = 0x40;
constexpr DWORD event_value = 0x80;
constexpr ULONG synchronous = FILE_SYNCHRONOUS_IO_NONALERT;  // an end opened without FILE_FLAG_OVERLAPPED
constexpr ULONG overlapped = 0;                              // one opened with it
constexpr LONG status_not_implemented = static_cast<LONG>(0xC0000002);

std::vector<Answer> join(std::initializer_list<std::vector<Answer>> parts) {
  std::vector<Answer> all;
  for (const std::vector<Answer>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<Answer> of_type(DWORD type) {
  return {{.call = Call::GetStdHandle, .returns = std_handle_value}, {.call = Call::GetFileType, .returns = type}};
}

Answer file_mode(ULONG mode) { return {.call = Call::NtQueryInformationFile, .returns = 0, .value = mode}; }

std::vector<Answer> console(DWORD mode = ENABLE_LINE_INPUT) {
  return join({of_type(FILE_TYPE_CHAR), {{.call = Call::GetConsoleMode, .value = mode}}});
}

std::vector<Answer> disk(ULONG mode) { return join({of_type(FILE_TYPE_DISK), {file_mode(mode)}}); }

// A pipe end whose handle state answers `state`; a non-blocking one is also
// asked its buffer (`buffer`).
std::vector<Answer> pipe(ULONG mode, DWORD state, DWORD buffer = 64) {
  std::vector<Answer> answers =
      join({of_type(FILE_TYPE_PIPE), {file_mode(mode), {.call = Call::GetNamedPipeHandleState, .value = state}}});
  if ((state & PIPE_NOWAIT) != 0) answers.push_back({.call = Call::GetNamedPipeInfo, .count = buffer});
  return answers;
}

// A handle of the pipe type whose handle state is refused with `error`.
std::vector<Answer> pipe_state_refused(ULONG mode, DWORD error) {
  return join({of_type(FILE_TYPE_PIPE),
               {file_mode(mode), {.call = Call::GetNamedPipeHandleState, .returns = FALSE, .error = error}}});
}

// A disk file found to be opened for overlapped I/O: its identity, its file
// pointer (`pointer`) and the event its calls wait on.
std::vector<Answer> becomes_overlapped(DWORD pointer) {
  return {{.call = Call::GetFileInformationByHandle, .value = 9},
          {.call = Call::SetFilePointerEx, .value = pointer},
          {.call = Call::CreateEventA, .returns = event_value}};
}

// A console whose line input is off hands over `typed` one key per read,
// each read asked for one byte.
std::vector<Answer> keys(std::string_view typed) {
  std::vector<Answer> answers;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    answers.push_back({.call = Call::ReadFile, .bytes = typed.substr(i, 1), .offered = 1, .offset = no_overlapped});
  }
  return answers;
}

// The console's mode asked again where a line begins.
Answer mode_asked(DWORD mode) { return {.call = Call::GetConsoleMode, .value = mode}; }

// Standard output and standard error on one file opened for overlapped I/O:
// both classified; "ab" written on standard output at the file pointer 0;
// then on standard error a plain call refused, the file's identity (the same
// file) and `comparison`, CompareObjectHandles looked up and answered, or
// none found; `error_at`: the offset standard error's write of "xyz" goes
// to, and then standard output's of "cd".
std::vector<Answer> one_file(std::vector<Answer> comparison, DWORD error_at, DWORD output_at) {
  const Answer refused = {
      .call = Call::WriteFile, .returns = FALSE, .error = ERROR_INVALID_PARAMETER, .count = 0, .offset = no_overlapped};
  std::vector<Answer> answers = join({disk(overlapped),
                                      disk(overlapped),
                                      {refused},
                                      becomes_overlapped(0),
                                      {{.call = Call::WriteFile, .offered = 2, .offset = 0},
                                       {.call = Call::GetOverlappedResult, .count = 2},
                                       refused,
                                       {.call = Call::GetFileInformationByHandle, .value = 9}},
                                      comparison});
  if (error_at == 0) answers.push_back({.call = Call::SetFilePointerEx, .value = 0});
  return join({answers,
               {{.call = Call::WriteFile, .offered = 3, .offset = error_at},
                {.call = Call::GetOverlappedResult, .count = 3},
                {.call = Call::WriteFile, .offered = 2, .offset = output_at},
                {.call = Call::GetOverlappedResult, .count = 2}}});
}

Answer pause(DWORD at_least) { return {.call = Call::Sleep, .offered = at_least}; }

Answer waited() { return {.call = Call::WaitForSingleObject, .returns = WAIT_OBJECT_0}; }

// ---------------------------------------------------------------------------
// The requests, and what each must give.

enum class Request { Read, Write };

struct Step {
  Request request;
  std::string_view bytes;  // Read: the bytes it must deliver; Write: the bytes offered
  std::int32_t capacity;   // Read: the request's capacity
  ReadOutcome outcome;     // Read
  std::int32_t written;    // Write: the bytes it must report written (and the system must have taken)
  WriteFailure failure;    // Write
  bool on_second = false;  // made on the case's second handle
};

Step read(std::int32_t capacity, ReadOutcome outcome, std::string_view bytes = {}) {
  return {Request::Read, bytes, capacity, outcome, 0, WriteFailure::None};
}

Step write(std::string_view bytes, std::int32_t written, WriteFailure failure = WriteFailure::None) {
  return {Request::Write, bytes, 0, ReadOutcome::Delivered, written, failure};
}

Step write_all(std::string_view bytes) { return write(bytes, static_cast<std::int32_t>(bytes.size())); }

Step on_second(Step step) {
  step.on_second = true;
  return step;
}

// The writes of one_file: on standard output, standard error, standard output.
const std::vector<Step> one_file_steps = {write_all("ab"), on_second(write_all("xyz")), write_all("cd")};

struct Case {
  const char* name;
  const char* rests_on;  // the Microsoft page and its words, or what the case shows
  StdHandle handle;
  HandleKind kind;
  std::vector<Answer> answers;
  std::vector<Step> steps;
  // A second standard handle, classified after the first as the same kind
  // (its answers follow the first's classification in `answers`).
  std::optional<StdHandle> second = std::nullopt;
};

// A line of 4100 characters and Enter, typed at a console without line
// input; what the reads of 256 bytes deliver of it: its first 4095
// characters and CR LF.
std::string_view typed_long_line() {
  static const std::string typed = std::string(4100, 'x') + "\r";
  return typed;
}

std::vector<Step> long_line_reads() {
  static const std::string delivered = std::string(4095, 'x') + "\r\n";
  std::vector<Step> steps;
  for (std::size_t at = 0; at < delivered.size(); at += 256) {
    steps.push_back(read(256, ReadOutcome::Delivered, std::string_view(delivered).substr(at, 256)));
  }
  return steps;
}

// Wine shows none of the behaviours marked "Wine does not show it"; each
// rests on the Microsoft page it names.
const Case cases[] = {
    // --- Classification, and the device routine.
    {"ConsoleIsATerminal",
     "GetConsoleMode (consoleapi.h): succeeds only on a console's handle",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(), {{.call = Call::ReadFile, .bytes = "12\r\n", .offered = 132, .offset = no_overlapped}}}),
     {read(132, ReadOutcome::Delivered, "12\r\n")}},
    {"CharacterDeviceWithoutConsoleMode",
     "a character device that is no console (NUL, a serial port): a plain read of nothing is its end",
     StdHandle::Input,
     HandleKind::OtherDevice,
     join({of_type(FILE_TYPE_CHAR),
           {{.call = Call::GetConsoleMode, .returns = FALSE, .error = ERROR_INVALID_HANDLE},
            {.call = Call::ReadFile, .offset = no_overlapped}}}),
     {read(132, ReadOutcome::EndOfFile)}},
    {"MissingHandle",
     "GetStdHandle (processenv.h): NULL when the process has no such handle; it counts as a device, whose reads fail",
     StdHandle::Input,
     HandleKind::OtherDevice,
     {{.call = Call::GetStdHandle, .returns = 0},
      {.call = Call::ReadFile, .returns = FALSE, .error = ERROR_INVALID_HANDLE, .offset = no_overlapped}},
     {read(132, ReadOutcome::Failed)}},
    {"InvalidHandleValue",
     "GetStdHandle (processenv.h): INVALID_HANDLE_VALUE when the call fails; writes on it fail",
     StdHandle::Output,
     HandleKind::OtherDevice,
     {{.call = Call::GetStdHandle, .returns = 0xFFFFFFFFu},
      {.call = Call::WriteFile, .returns = FALSE, .error = ERROR_INVALID_HANDLE, .count = 0}},
     {write("abc", 0, WriteFailure::Other)}},
    {"HandleThatCannotBeTold",
     "GetFileType (fileapi.h): FILE_TYPE_UNKNOWN when the type is unknown or the call failed; served as a device",
     StdHandle::Input,
     HandleKind::OtherDevice,
     join({of_type(FILE_TYPE_UNKNOWN),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_INVALID_FUNCTION, .offset = no_overlapped}}}),
     {read(132, ReadOutcome::Failed)}},
    {"PipeModeThatCannotBeHad",
     "NtQueryInformationFile (winternl.h) refused: overlapped calls, which serve an end of either mode",
     StdHandle::Input,
     HandleKind::Stream,
     join({of_type(FILE_TYPE_PIPE),
           {{.call = Call::NtQueryInformationFile, .returns = static_cast<DWORD>(status_not_implemented)},
            {.call = Call::GetNamedPipeHandleState},
            {.call = Call::CreateEventA, .returns = event_value},
            {.call = Call::ReadFile, .bytes = "4\n", .offset = 0},
            {.call = Call::GetOverlappedResult, .count = 2}}}),
     {read(132, ReadOutcome::Delivered, "4\n")}},

    // --- The seven behaviours that rest on Microsoft's documentation alone.
    {"ZeroByteWriteOnABytePipeIsNoEnd",
     "ReadFile (fileapi.h): ReadFile returning TRUE with 0 bytes on a pipe means the other end wrote 0 bytes "
     "(Wine does not show it: it drops such a write)",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, 0),
           {{.call = Call::ReadFile, .offset = no_overlapped},
            {.call = Call::ReadFile, .bytes = "7\n", .offset = no_overlapped}}}),
     {read(132, ReadOutcome::Delivered, "7\n")}},
    {"OverlappedDiskReadEndsAtOnce",
     "Synchronous and Asynchronous I/O, and GetOverlappedResult (ioapiset.h): an overlapped ReadFile may end at "
     "once (TRUE); its count is the one GetOverlappedResult reports (Wine does not show it: every disk transfer "
     "is pending)",
     StdHandle::Input,
     HandleKind::RegularFile,
     join({disk(overlapped),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_INVALID_PARAMETER, .offset = no_overlapped}},
           becomes_overlapped(7),
           {{.call = Call::ReadFile, .bytes = "abc", .count = 0, .offset = 7},
            {.call = Call::GetOverlappedResult, .count = 3},
            {.call = Call::ReadFile, .returns = FALSE, .error = ERROR_IO_PENDING, .offset = 10},
            waited(),
            {.call = Call::GetOverlappedResult, .returns = FALSE, .error = ERROR_HANDLE_EOF}}}),
     {read(132, ReadOutcome::Delivered, "abc"), read(132, ReadOutcome::EndOfFile)}},
    {"NonBlockingBytePipeTakesPartOfAWrite",
     "Named Pipe Type, Read, and Wait Modes: on a nonblocking byte-type pipe WriteFile returns at once, having "
     "written what the buffer holds (Wine does not show it: all or nothing)",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe(synchronous, PIPE_NOWAIT),
           {{.call = Call::WriteFile, .count = 4, .offered = 10, .offset = no_overlapped},
            {.call = Call::WriteFile, .offered = 6, .offset = no_overlapped}}}),
     {write_all("0123456789")}},
    {"PlainCallRefusedOnOverlappedDiskFile",
     "WriteFile (fileapi.h): a handle opened with FILE_FLAG_OVERLAPPED needs an OVERLAPPED; the back end takes "
     "ERROR_INVALID_PARAMETER for the refusal (Wine gives it; Windows is not shown)",
     StdHandle::Output,
     HandleKind::RegularFile,
     join({disk(overlapped),
           {{.call = Call::WriteFile,
             .returns = FALSE,
             .error = ERROR_INVALID_PARAMETER,
             .count = 0,
             .offset = no_overlapped}},
           becomes_overlapped(0),
           {{.call = Call::WriteFile, .returns = FALSE, .error = ERROR_IO_PENDING, .offered = 5, .offset = 0},
            waited(),
            {.call = Call::GetOverlappedResult, .count = 5},
            {.call = Call::WriteFile, .offered = 2, .offset = 5},
            {.call = Call::GetOverlappedResult, .count = 2}}}),
     {write_all("hello"), write_all("\r\n")}},
    {"OverlappedDiskFileOfUnknownIdentity",
     "GetFileInformationByHandle (fileapi.h) and SetFilePointerEx refused: the file gets a position of its own, "
     "from offset 0",
     StdHandle::Output,
     HandleKind::RegularFile,
     join({disk(overlapped),
           {{.call = Call::WriteFile, .returns = FALSE, .error = ERROR_INVALID_PARAMETER, .count = 0},
            {.call = Call::GetFileInformationByHandle, .returns = FALSE, .error = ERROR_INVALID_FUNCTION},
            {.call = Call::SetFilePointerEx, .returns = FALSE, .error = ERROR_INVALID_FUNCTION, .value = 77},
            {.call = Call::CreateEventA, .returns = event_value},
            {.call = Call::WriteFile, .offset = 0},
            {.call = Call::GetOverlappedResult, .count = 3}}}),
     {write_all("abc")}},
    {"OverlappedDiskFileSharedByTwoHandles",
     "standard output and standard error on one file opened for overlapped I/O, as 2>&1 makes them: "
     "CompareObjectHandles (handleapi.h) finds them of one file object; one position, taken once from the file "
     "pointer, moved on by both",
     StdHandle::Output,
     HandleKind::RegularFile,
     join({disk(overlapped),
           disk(overlapped),
           {{.call = Call::WriteFile, .returns = FALSE, .error = ERROR_INVALID_PARAMETER, .count = 0}},
           becomes_overlapped(100),
           {{.call = Call::WriteFile, .offered = 4, .offset = 100},
            {.call = Call::GetOverlappedResult, .count = 4},
            {.call = Call::WriteFile, .returns = FALSE, .error = ERROR_INVALID_PARAMETER, .count = 0},
            {.call = Call::GetFileInformationByHandle, .value = 9},
            {.call = Call::GetProcAddress, .returns = 1},
            {.call = Call::CompareObjectHandles, .returns = TRUE},
            {.call = Call::WriteFile, .offered = 6, .offset = 104},
            {.call = Call::GetOverlappedResult, .count = 6},
            {.call = Call::WriteFile, .offered = 2, .offset = 110},
            {.call = Call::GetOverlappedResult, .count = 2}}}),
     {write_all("dial"), on_second(write_all("report")), write_all("\r\n")},
     StdHandle::Error},
    {"PipeStateRefusedForAWriteOnlyEnd",
     "GetNamedPipeHandleState (namedpipeapi.h): a write-only end must have FILE_READ_ATTRIBUTES access; without "
     "it the end is served as a non-blocking one, with no known buffer",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe_state_refused(synchronous, ERROR_ACCESS_DENIED),
           {{.call = Call::WriteFile, .count = 0, .offered = 6, .offset = no_overlapped},
            pause(1),
            {.call = Call::WriteFile, .offered = 6, .offset = no_overlapped}}}),
     {write_all("abcdef")}},
    {"OverlappedReadEndingInMoreData",
     "Named Pipe Type, Read, and Wait Modes (ERROR_MORE_DATA: as much of the message as fits) and "
     "GetOverlappedResult (ioapiset.h): the count of an overlapped read is GetOverlappedResult's (Wine leaves "
     "ReadFile's own at 0)",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(overlapped, PIPE_READMODE_MESSAGE),
           {{.call = Call::CreateEventA, .returns = event_value},
            {.call = Call::ReadFile, .returns = FALSE, .error = ERROR_MORE_DATA, .bytes = "abcd", .offset = 0},
            {.call = Call::GetOverlappedResult, .returns = FALSE, .error = ERROR_MORE_DATA, .count = 4}}}),
     {read(4, ReadOutcome::Delivered, "abcd")}},
    {"CtrlCAtAConsoleRead",
     "CTRL+C and CTRL+BREAK Signals, Console Control Handlers: the signal is handled on a new thread of the "
     "process, whose default handler calls ExitProcess, while the console read it cut short ends with "
     "ERROR_OPERATION_ABORTED (Wine does not show it): the read returns after a pause",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_OPERATION_ABORTED, .offset = no_overlapped},
            pause(1)}}),
     {read(132, ReadOutcome::Aborted)}},

    // --- The errors of a pipe.
    {"EmptyNonBlockingPipeIsAskedAgain",
     "Named Pipe Type, Read, and Wait Modes: an empty nonblocking pipe fails a read with ERROR_NO_DATA",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, PIPE_NOWAIT),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_NO_DATA},
            pause(1),
            {.call = Call::ReadFile, .bytes = "5\n"}}}),
     {read(132, ReadOutcome::Delivered, "5\n")}},
    {"ServerEndStillListening",
     "System Error Codes (500-999): ERROR_PIPE_LISTENING, waiting for a process to open the other end of the "
     "pipe, on a server end no client has connected to; ConnectNamedPipe (namedpipeapi.h) waits for the client, "
     "and the read is made again",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, 0),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_PIPE_LISTENING},
            {.call = Call::ConnectNamedPipe, .offset = no_overlapped},
            {.call = Call::ReadFile, .bytes = "5\n", .offset = no_overlapped}}}),
     {read(132, ReadOutcome::Delivered, "5\n")}},
    {"ClientConnectedBeforeTheWait",
     "ConnectNamedPipe (namedpipeapi.h): a client that connected between the calls makes it fail with "
     "ERROR_PIPE_CONNECTED, which is a connected pipe",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, 0),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_PIPE_LISTENING},
            {.call = Call::ConnectNamedPipe, .returns = FALSE, .error = ERROR_PIPE_CONNECTED},
            {.call = Call::ReadFile, .bytes = "5\n"}}}),
     {read(132, ReadOutcome::Delivered, "5\n")}},
    {"OverlappedServerEndStillListeningOnOutput",
     "ConnectNamedPipe (namedpipeapi.h): on a handle opened for overlapped I/O it returns at once, with "
     "ERROR_IO_PENDING while it waits; the back end waits on its own event, and nothing written is lost",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe(overlapped, 0),
           {{.call = Call::CreateEventA, .returns = event_value},
            {.call = Call::WriteFile, .returns = FALSE, .error = ERROR_PIPE_LISTENING, .count = 0, .offset = 0},
            {.call = Call::ConnectNamedPipe, .returns = FALSE, .error = ERROR_IO_PENDING, .offset = 0},
            waited(),
            {.call = Call::GetOverlappedResult},
            {.call = Call::WriteFile, .offered = 3, .offset = 0},
            {.call = Call::GetOverlappedResult, .count = 3}}}),
     {write_all("abc")}},
    {"NonBlockingServerEndStillListening",
     "ConnectNamedPipe (namedpipeapi.h): in nonblocking mode it returns at once, with ERROR_PIPE_LISTENING while "
     "no client is connected; the back end asks again after a pause",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe(synchronous, PIPE_NOWAIT),
           {{.call = Call::WriteFile, .returns = FALSE, .error = ERROR_PIPE_LISTENING, .count = 0},
            {.call = Call::ConnectNamedPipe, .returns = FALSE, .error = ERROR_PIPE_LISTENING},
            pause(1),
            {.call = Call::WriteFile, .returns = FALSE, .error = ERROR_PIPE_LISTENING, .count = 0},
            {.call = Call::ConnectNamedPipe, .returns = FALSE, .error = ERROR_PIPE_CONNECTED},
            {.call = Call::WriteFile, .offered = 3}}}),
     {write_all("abc")}},
    {"WaitForTheClientFails",
     "ConnectNamedPipe (namedpipeapi.h) failing otherwise: the read fails with its error",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, 0),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_PIPE_LISTENING},
            {.call = Call::ConnectNamedPipe, .returns = FALSE, .error = ERROR_INVALID_HANDLE}}}),
     {read(132, ReadOutcome::Failed)}},
    {"DisconnectedPipeEndsTheInput",
     "DisconnectNamedPipe (namedpipeapi.h): the client's reads then fail with ERROR_PIPE_NOT_CONNECTED",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, 0), {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_PIPE_NOT_CONNECTED}}}),
     {read(132, ReadOutcome::EndOfFile)}},
    {"BrokenPipeEndsTheInput",
     "ReadFile (fileapi.h): a read of a pipe whose writing end is closed fails with ERROR_BROKEN_PIPE",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, 0), {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_BROKEN_PIPE}}}),
     {read(132, ReadOutcome::EndOfFile)}},
    {"BrokenPipeOnOutput",
     "WriteFile (fileapi.h) on a pipe with no reader fails with ERROR_BROKEN_PIPE: a failure that is no report's",
     StdHandle::Output,
     HandleKind::Stream,
     join(
         {pipe(synchronous, 0), {{.call = Call::WriteFile, .returns = FALSE, .error = ERROR_BROKEN_PIPE, .count = 0}}}),
     {write("abc", 0, WriteFailure::Other)}},
    {"MessageLongerThanTheRead",
     "ReadFile (fileapi.h): a message longer than the read fails it with ERROR_MORE_DATA, with what fits "
     "delivered; the rest comes with the next read",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, PIPE_READMODE_MESSAGE),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_MORE_DATA, .bytes = "abcd"},
            {.call = Call::ReadFile, .bytes = "ef"}}}),
     {read(4, ReadOutcome::Delivered, "abcd"), read(4, ReadOutcome::Delivered, "ef")}},
    {"SocketReadOfNothingIsItsEnd",
     "a handle of the pipe type that is no named pipe (a socket; under Wine a pipe of the host) answers no pipe "
     "state; a read of nothing is its end",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe_state_refused(synchronous, ERROR_INVALID_FUNCTION),
           {{.call = Call::ReadFile, .offset = no_overlapped}}}),
     {read(132, ReadOutcome::EndOfFile)}},
    {"WriteOfferedUpToThePipesBuffer",
     "GetNamedPipeInfo (namedpipeapi.h): a non-blocking pipe is offered at most its buffer at once, so a "
     "message that fits is never split",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe(synchronous, PIPE_NOWAIT, 4),
           {{.call = Call::WriteFile, .offered = 4},
            {.call = Call::WriteFile, .count = 0, .offered = 4},
            pause(1),
            {.call = Call::WriteFile, .offered = 4},
            {.call = Call::WriteFile, .offered = 2}}}),
     {write_all("0123456789")}},

    // --- Writes that take nothing.
    {"ZeroByteWriteRequest",
     "a request for no byte makes no call and succeeds",
     StdHandle::Output,
     HandleKind::RegularFile,
     disk(synchronous),
     {write_all("")}},
    {"WriteThatTakesNoByte",
     "WriteFile (fileapi.h) returning TRUE with no byte written ends the request short, with no error",
     StdHandle::Output,
     HandleKind::RegularFile,
     join({disk(synchronous), {{.call = Call::WriteFile, .count = 0, .offset = no_overlapped}}}),
     {write("abc", 0)}},

    // --- The event of overlapped calls (CreateEventA failing).
    {"NoEventForRunnersPipes",
     "pipe ends not opened for overlapped I/O (the runner's, under Wine of the pipe type but no named pipe) go "
     "by plain calls: no event is asked for, and every byte goes",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe_state_refused(synchronous, ERROR_INVALID_FUNCTION),
           {{.call = Call::ReadFile, .bytes = "1\n2\n", .offset = no_overlapped}}}),
     {read(132, ReadOutcome::Delivered, "1\n2\n")}},
    {"NoEventForRunnersPipesOnOutput",
     "as above, for standard output: plain writes, no event asked for",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe_state_refused(synchronous, ERROR_INVALID_FUNCTION),
           {{.call = Call::WriteFile, .offset = no_overlapped}, {.call = Call::WriteFile, .offset = no_overlapped}}}),
     {write_all("first record"), write_all("\r\n")}},
    {"NoEventForSynchronousNamedPipe",
     "a message pipe not opened for overlapped I/O: plain calls, no event asked for",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe(synchronous, PIPE_READMODE_MESSAGE),
           {{.call = Call::WriteFile, .offset = no_overlapped}, {.call = Call::WriteFile, .offset = no_overlapped}}}),
     {write_all("first record"), write_all("second")}},
    {"EventMadeAtTheSecondTransfer",
     "CreateEventA (synchapi.h) returning NULL: the transfer that found no event fails (its record is lost), "
     "the next makes the event",
     StdHandle::Output,
     HandleKind::Stream,
     join({pipe(overlapped, 0),
           {{.call = Call::CreateEventA, .returns = 0, .error = ERROR_NOT_ENOUGH_MEMORY},
            {.call = Call::CreateEventA, .returns = event_value},
            {.call = Call::WriteFile, .offered = 3, .offset = 0},
            {.call = Call::GetOverlappedResult, .count = 3}}}),
     {write("abc", 0, WriteFailure::Other), write_all("def")}},
    {"FailedEventOnAnOverlappedRead",
     "CreateEventA (synchapi.h) returning NULL on an overlapped end: the read fails, the next makes the event",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(overlapped, 0),
           {{.call = Call::CreateEventA, .returns = 0, .error = ERROR_NOT_ENOUGH_MEMORY},
            {.call = Call::CreateEventA, .returns = event_value},
            {.call = Call::ReadFile, .returns = FALSE, .error = ERROR_IO_PENDING, .bytes = "9\n", .offset = 0},
            waited(),
            {.call = Call::GetOverlappedResult, .count = 2}}}),
     {read(132, ReadOutcome::Failed), read(132, ReadOutcome::Delivered, "9\n")}},

    // --- ERROR_OPERATION_ABORTED off a console and at one.
    {"AbortedDiskReadIsNoConsoleInterrupt",
     "CancelIoEx (ioapiset.h) by another holder of the handle ends a read with ERROR_OPERATION_ABORTED: off a "
     "console no pause (the record reader makes it a failure)",
     StdHandle::Input,
     HandleKind::RegularFile,
     join({disk(synchronous), {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_OPERATION_ABORTED}}}),
     {read(132, ReadOutcome::Aborted)}},
    {"AbortedPipeReadIsNoConsoleInterrupt",
     "as above, on a pipe: no pause",
     StdHandle::Input,
     HandleKind::Stream,
     join({pipe(synchronous, 0), {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_OPERATION_ABORTED}}}),
     {read(132, ReadOutcome::Aborted)}},
    // A console that answers every read with ERROR_OPERATION_ABORTED is read
    // again only after a pause: at most 300 reads in two seconds.
    {"ReadIsMadeAgainAfterAPause",
     "CTRL+C and CTRL+BREAK Signals: a console read cut short by CTRL+C, made again and cut short again",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_OPERATION_ABORTED},
            pause(2000 / 300 + 1),
            {.call = Call::ReadFile, .returns = FALSE, .error = ERROR_OPERATION_ABORTED},
            pause(2000 / 300 + 1)}}),
     {read(132, ReadOutcome::Aborted), read(132, ReadOutcome::Aborted)}},

    // --- A console whose line input is off: the back end makes its lines.
    {"ConsoleWithoutLineInputGivesOneLinePerRead",
     "High-Level Console Input and Output Functions: with line input disabled a read returns once a character "
     "is there, with all that are (Wine shows it), and unread characters stay for the next read: one key per "
     "read, CR for Enter, the mode asked again where a later line begins",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(ENABLE_PROCESSED_INPUT), keys("12\r"), {mode_asked(ENABLE_PROCESSED_INPUT)}, keys("34\r")}),
     {read(132, ReadOutcome::Delivered, "12\r\n"), read(132, ReadOutcome::Delivered, "34\r\n")}},
    {"GatheredLineLongerThanARead",
     "the rest of a line longer than the read comes with the next reads, before any key is read",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0), keys("abcde\r")}),
     {read(3, ReadOutcome::Delivered, "abc"), read(3, ReadOutcome::Delivered, "de\r"),
      read(3, ReadOutcome::Delivered, "\n")}},
    {"CrLfIsOneLineEndAndLfAloneEndsALine",
     "the LF right after a CR belongs to the line end before it; an LF alone (Ctrl+J) ends a line",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0),
           keys("1\r"),
           {mode_asked(0)},
           keys("\n2\n"),
           {mode_asked(0)},
           keys("\n"),
           {mode_asked(0)},
           keys("3\r")}),
     {read(132, ReadOutcome::Delivered, "1\r\n"), read(132, ReadOutcome::Delivered, "2\r\n"),
      read(132, ReadOutcome::Delivered, "\r\n"), read(132, ReadOutcome::Delivered, "3\r\n")}},
    {"CtrlZAndCtrlCAreCharactersOfTheLine",
     "SetConsoleMode (consoleapi.h): without ENABLE_PROCESSED_INPUT Ctrl+C is in the input buffer, and without "
     "line input Ctrl+Z is a character as any: the record reader's rules decide",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0), keys("\x1a\r"), {mode_asked(0)}, keys("1\x03\r")}),
     {read(132, ReadOutcome::Delivered, "\x1a\r\n"), read(132, ReadOutcome::Delivered, "1\x03\r\n")}},
    {"LineInputSwitchedOnAndOffBetweenLines",
     "GetConsoleMode (consoleapi.h) where each line begins: another program switching the console's line "
     "input between two lines is seen at the next",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0),
           keys("1\r"),
           {mode_asked(ENABLE_LINE_INPUT),
            {.call = Call::ReadFile, .bytes = "23\r\n", .offered = 132, .offset = no_overlapped},
            mode_asked(0)},
           keys("4\r")}),
     {read(132, ReadOutcome::Delivered, "1\r\n"), read(132, ReadOutcome::Delivered, "23\r\n"),
      read(132, ReadOutcome::Delivered, "4\r\n")}},
    {"LineInputSwitchedOffAfterTheFirstLine",
     "as above, a console that made its first line itself and then no longer edits lines",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(),
           {{.call = Call::ReadFile, .bytes = "1\r\n", .offered = 132, .offset = no_overlapped}, mode_asked(0)},
           keys("2\r")}),
     {read(132, ReadOutcome::Delivered, "1\r\n"), read(132, ReadOutcome::Delivered, "2\r\n")}},
    {"ConsoleModeNoLongerAnswered",
     "GetConsoleMode (consoleapi.h) failing where a line begins: the mode last known stays",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0),
           keys("1\r"),
           {{.call = Call::GetConsoleMode, .returns = FALSE, .error = ERROR_INVALID_HANDLE}},
           keys("2\r")}),
     {read(132, ReadOutcome::Delivered, "1\r\n"), read(132, ReadOutcome::Delivered, "2\r\n")}},
    {"CtrlCInTheMiddleOfAGatheredLine",
     "CTRL+C and CTRL+BREAK Signals: a read cut short by Ctrl+C (ERROR_OPERATION_ABORTED, Wine does not show "
     "it) is made again after a pause, the keys of the line so far kept",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(ENABLE_PROCESSED_INPUT),
           keys("1"),
           {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_OPERATION_ABORTED, .offered = 1}, pause(1)},
           keys("2\r")}),
     {read(132, ReadOutcome::Delivered, "12\r\n")}},
    {"ReadWithoutAKeyAtALinesStartEndsTheInput",
     "ReadFile (fileapi.h) returning TRUE with no byte at a console (Wine: Ctrl+C on its raw terminal): the end "
     "of the input where a line begins",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0), {{.call = Call::ReadFile, .offered = 1, .offset = no_overlapped}}}),
     {read(132, ReadOutcome::EndOfFile)}},
    {"ReadWithoutAKeyInTheMiddleOfALineFailsIt",
     "as above, in the middle of a line: the line is lost and the request fails, as the POSIX back end fails a "
     "terminal's line that was never ended",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0), keys("12"), {{.call = Call::ReadFile, .offered = 1, .offset = no_overlapped}}}),
     {read(132, ReadOutcome::Failed)}},
    {"FailedReadInTheMiddleOfALine",
     "ReadFile (fileapi.h) failing in the middle of a gathered line: the request fails",
     StdHandle::Input,
     HandleKind::Terminal,
     join({console(0), keys("1"), {{.call = Call::ReadFile, .returns = FALSE, .error = ERROR_INVALID_HANDLE}}}),
     {read(132, ReadOutcome::Failed)}},
    {"GatheredLineAsLongAsTheLongest",
     "characters past the longest line (4095, as a terminal's) are dropped, their keys still read; the line "
     "ends with CR LF",
     StdHandle::Input, HandleKind::Terminal, join({console(0), keys(typed_long_line())}), long_line_reads()},

    // --- FILE_FLAG_NO_BUFFERING.
    {"UnbufferedDiskFileInput",
     "File Buffering: with FILE_FLAG_NO_BUFFERING a transfer must be of whole sectors, at a sector's offset, "
     "from an aligned buffer, which no record is; FileModeInformation (MS-FSCC 2.4.30) shows the flag as "
     "FILE_NO_INTERMEDIATE_BUFFERING: the read fails without a call",
     StdHandle::Input,
     HandleKind::RegularFile,
     disk(synchronous | FILE_NO_INTERMEDIATE_BUFFERING),
     {read(132, ReadOutcome::Failed)}},
    {"UnbufferedDiskFileOutput",
     "File Buffering, as above: the write is refused without a call, as on a handle that takes no write, so "
     "the record writer reports it",
     StdHandle::Output,
     HandleKind::RegularFile,
     disk(synchronous | FILE_NO_INTERMEDIATE_BUFFERING),
     {write("abc", 0, WriteFailure::AccessDenied)}},
    {"UnbufferedOverlappedDiskFileOutput",
     "File Buffering, as above, on a file opened for overlapped I/O too",
     StdHandle::Error,
     HandleKind::RegularFile,
     disk(overlapped | FILE_NO_INTERMEDIATE_BUFFERING),
     {write("abc", 0, WriteFailure::AccessDenied)}},

    // --- Standard output and standard error on one overlapped disk file.
    {"TwoOpensOfOneFileKeepTheirOwnPositions",
     "CompareObjectHandles (handleapi.h): two handles of two opens are of two file objects, each with a file "
     "pointer of its own; standard error writes from its own, over standard output's bytes",
     StdHandle::Output, HandleKind::RegularFile,
     one_file({{.call = Call::GetProcAddress, .returns = 1}, {.call = Call::CompareObjectHandles, .returns = FALSE}}, 0,
              2),
     one_file_steps, StdHandle::Error},
    {"WithoutObjectComparisonOneFileSharesAPosition",
     "CompareObjectHandles is in kernelbase.dll from Windows 10 on; before it, the handles of one file (its "
     "volume and index, GetFileInformationByHandle) share one position",
     StdHandle::Output, HandleKind::RegularFile, one_file({{.call = Call::GetProcAddress, .returns = 0}}, 2, 5),
     one_file_steps, StdHandle::Error},
};

// ---------------------------------------------------------------------------

void run_step(const Case& c, const Step& step, std::size_t index) {
  const std::string at = "request " + std::to_string(index + 1) + ": ";
  const StdHandle handle = step.on_second ? *c.second : c.handle;
  if (step.request == Request::Read) {
    std::uint8_t buffer[256];
    std::memset(buffer, 0xEE, sizeof buffer);
    const platform::ReadResult r = platform::read_request(handle, buffer, step.capacity);
    if (r.outcome != step.outcome) {
      scripted::fail(at + "read outcome " + std::to_string(static_cast<int>(r.outcome)) + ", expected " +
                     std::to_string(static_cast<int>(step.outcome)));
    }
    const std::string got(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(r.count));
    if (got != step.bytes)
      scripted::fail(at + "read delivered \"" + got + "\", expected \"" + std::string(step.bytes) + "\"");
    return;
  }
  const platform::WriteResult r = platform::write_request(
      handle, reinterpret_cast<const std::uint8_t*>(step.bytes.data()), static_cast<std::int32_t>(step.bytes.size()));
  if (r.written != step.written || r.failure != step.failure) {
    scripted::fail(at + "write reported " + std::to_string(r.written) + " bytes, failure " +
                   std::to_string(static_cast<int>(r.failure)) + "; expected " + std::to_string(step.written) +
                   ", failure " + std::to_string(static_cast<int>(step.failure)));
  }
  const std::string taken = scripted::take_written();
  if (taken != step.bytes.substr(0, static_cast<std::size_t>(step.written))) {
    scripted::fail(at + "the system took \"" + taken + "\"");
  }
}

int run_case(const Case& c) {
  scripted::play(c.answers);
  std::vector<StdHandle> handles = {c.handle};
  if (c.second) handles.push_back(*c.second);
  for (const StdHandle handle : handles) {
    const HandleKind kind = platform::classify_handle(handle);
    if (kind != c.kind) {
      scripted::fail("classified as kind " + std::to_string(static_cast<int>(kind)) + ", expected " +
                     std::to_string(static_cast<int>(c.kind)));
    }
  }
  for (std::size_t i = 0; i < c.steps.size(); ++i) run_step(c, c.steps[i], i);
  if (!scripted::finished()) scripted::fail("the script has answers left that the back end never asked for");
  return 0;
}

// Case `index` in a process of its own: its exit status.
DWORD run_apart(std::size_t index) {
  char self[MAX_PATH];
  if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) return 2;
  std::string line = "\"" + std::string(self) + "\" " + std::to_string(index);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = sizeof cases / sizeof cases[0];
  if (argc == 2) {
    const std::size_t index = std::strtoul(argv[1], nullptr, 10);
    return index < count ? run_case(cases[index]) : 2;
  }
  int failed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::printf("[ RUN      ] %s\n  rests on: %s\n", cases[i].name, cases[i].rests_on);
    std::fflush(stdout);
    const DWORD status = run_apart(i);
    std::printf(status == 0 ? "[       OK ] %s\n" : "[  FAILED  ] %s\n", cases[i].name);
    if (status != 0) ++failed;
  }
  std::printf("%d of %u cases failed\n", failed, static_cast<unsigned>(count));
  return failed == 0 ? 0 : 1;
}
