// Win32 back end: the classification of a standard handle, made once at
// start-up, which chooses its transfer routine (transfer_routines.h).
#include <winternl.h>

#include "platform/platform.h"
#include "platform/win32/back_end_state.h"
#include "platform/win32/transfer_routines.h"

namespace platform {
namespace {

DWORD std_handle_id(StdHandle handle) {
  switch (handle) {
    case StdHandle::Input: return STD_INPUT_HANDLE;
    case StdHandle::Output: return STD_OUTPUT_HANDLE;
    case StdHandle::Error: break;
  }
  return STD_ERROR_HANDLE;
}

// The calls a pipe end needs: plain ones when it was opened without
// FILE_FLAG_OVERLAPPED (its file object then does synchronous I/O, which the
// system tells as its mode), overlapped ones otherwise. An end whose mode
// cannot be had gets overlapped calls, which are right for either.
const win32::Calls* calls_for_pipe_end(HANDLE system) {
  IO_STATUS_BLOCK status;
  FILE_MODE_INFORMATION mode;
  mode.Mode = 0;
  if (NtQueryInformationFile(system, &status, &mode, sizeof mode, FileModeInformation) != 0) {
    return &win32::overlapped_calls;
  }
  const ULONG synchronous = FILE_SYNCHRONOUS_IO_ALERT | FILE_SYNCHRONOUS_IO_NONALERT;
  return (mode.Mode & synchronous) != 0 ? &win32::plain_calls : &win32::overlapped_calls;
}

// The most one write on our end of a pipe can take: the buffer of the
// direction it writes in (a server end writes out, a client end in); 0 when
// it cannot be told or the pipe sizes its buffers as it goes.
DWORD write_buffer_of(HANDLE system) {
  DWORD flags = 0;
  DWORD out_size = 0;
  DWORD in_size = 0;
  if (!GetNamedPipeInfo(system, &flags, &out_size, &in_size, nullptr)) return 0;
  return (flags & PIPE_SERVER_END) != 0 ? out_size : in_size;
}

// A handle of the pipe type: how its calls are made, and which routine
// serves it. The handle state of an anonymous pipe's end answers too (it is
// a named pipe without a name); a write-only end may not be asked (the
// call needs FILE_READ_ATTRIBUTES access); a handle of the pipe type that is
// no named pipe answers nothing.
void classify_pipe(win32::HandleState& state) {
  state.calls = calls_for_pipe_end(state.system);
  DWORD pipe_state = 0;
  if (GetNamedPipeHandleStateA(state.system, &pipe_state, nullptr, nullptr, nullptr, nullptr, 0)) {
    const bool waits = (pipe_state & PIPE_NOWAIT) == 0;
    state.routine = waits ? &win32::pipe_routine : &win32::nowait_pipe_routine;
    state.piece_limit = waits ? 0 : write_buffer_of(state.system);
  } else {
    const bool named_pipe = GetLastError() == ERROR_ACCESS_DENIED;
    state.routine = named_pipe ? &win32::nowait_pipe_routine : &win32::stream_routine;
  }
}

}  // namespace

// A handle that is missing or invalid, or of a type that cannot be told,
// counts as a device; a character device is a console when it has a
// console mode.
HandleKind classify_handle(StdHandle handle) {
  win32::HandleState& state = win32::handle_state(handle);
  state.system = GetStdHandle(std_handle_id(handle));
  state.routine = &win32::device_routine;
  if (state.system == nullptr || state.system == INVALID_HANDLE_VALUE) return HandleKind::OtherDevice;
  switch (GetFileType(state.system)) {
    case FILE_TYPE_DISK: state.routine = &win32::disk_routine; return HandleKind::RegularFile;
    case FILE_TYPE_PIPE: classify_pipe(state); return HandleKind::Stream;
    case FILE_TYPE_CHAR: break;
    default: return HandleKind::OtherDevice;
  }
  DWORD mode = 0;
  return GetConsoleMode(state.system, &mode) != 0 ? HandleKind::Terminal : HandleKind::OtherDevice;
}

}  // namespace platform
