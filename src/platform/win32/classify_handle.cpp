// Win32 back end: the classification of a standard handle, made once at
// start-up, which chooses its transfer routine (transfer_routines.h), and the
// table of what it learnt of each handle.
#include <cstddef>

#include "platform/platform.h"
#include "platform/win32/back_end_state.h"
#include "platform/win32/os_calls.h"
#include "platform/win32/transfer_routines.h"

namespace platform {
namespace win32 {
namespace {

HandleState handle_states[3] = {{nullptr, &device_routine}, {nullptr, &device_routine}, {nullptr, &device_routine}};

}  // namespace

HandleState& handle_state(StdHandle handle) { return handle_states[static_cast<std::size_t>(handle)]; }

}  // namespace win32

namespace {

DWORD std_handle_id(StdHandle handle) {
  switch (handle) {
    case StdHandle::Input: return STD_INPUT_HANDLE;
    case StdHandle::Output: return STD_OUTPUT_HANDLE;
    case StdHandle::Error: break;
  }
  return STD_ERROR_HANDLE;
}

// The flags the handle's file object was opened with (FileModeInformation);
// none when they cannot be had.
ULONG file_mode(HANDLE handle) {
  ULONG mode = 0;
  return win32::os::query_file_mode(handle, &mode) == 0 ? mode : 0;
}

// The calls a pipe end needs: plain ones when it was opened without
// FILE_FLAG_OVERLAPPED (its file object then does synchronous I/O, which the
// system tells as its mode), overlapped ones otherwise. An end whose mode
// cannot be had gets overlapped calls, which are right for either.
const win32::IoModeCalls* io_mode_of_pipe_end(HANDLE handle) {
  const ULONG synchronous = FILE_SYNCHRONOUS_IO_ALERT | FILE_SYNCHRONOUS_IO_NONALERT;
  return (file_mode(handle) & synchronous) != 0 ? &win32::plain_calls : &win32::overlapped_calls;
}

// The most one write on our end of a pipe can take: the buffer of the
// direction it writes in (a server end writes out, a client end in); 0 when
// it cannot be told or the pipe sizes its buffers as it goes.
DWORD write_buffer_of(HANDLE handle) {
  DWORD flags = 0;
  DWORD out_size = 0;
  DWORD in_size = 0;
  if (!win32::os::get_named_pipe_info(handle, &flags, &out_size, &in_size)) return 0;
  return (flags & PIPE_SERVER_END) != 0 ? out_size : in_size;
}

// A handle of the pipe type: how its calls are made, and which routine
// serves it. The handle state of an anonymous pipe's end answers too (it is
// a named pipe without a name); a write-only end may not be asked (the
// call needs FILE_READ_ATTRIBUTES access); a handle of the pipe type that is
// no named pipe answers nothing.
void classify_pipe(win32::HandleState& state) {
  state.io_mode = io_mode_of_pipe_end(state.handle);
  DWORD pipe_state = 0;
  if (win32::os::get_named_pipe_handle_state(state.handle, &pipe_state)) {
    const bool waits = (pipe_state & PIPE_NOWAIT) == 0;
    state.routine = waits ? &win32::pipe_routine : &win32::nowait_pipe_routine;
    state.piece_limit = waits ? 0 : write_buffer_of(state.handle);
  } else {
    const bool named_pipe = win32::os::get_last_error() == ERROR_ACCESS_DENIED;
    state.routine = named_pipe ? &win32::nowait_pipe_routine : &win32::socket_routine;
  }
}

// A disk file opened with FILE_FLAG_NO_BUFFERING takes no transfer of a
// record; any other goes by plain calls until it shows itself overlapped.
const win32::TransferRoutine* disk_routine_of(HANDLE handle) {
  const bool unbuffered = (file_mode(handle) & FILE_NO_INTERMEDIATE_BUFFERING) != 0;
  return unbuffered ? &win32::unbuffered_disk_routine : &win32::disk_routine;
}

}  // namespace

// A handle that is missing or invalid, or of a type that cannot be told,
// counts as a device; a character device is a console when it has a
// console mode.
HandleKind classify_handle(StdHandle handle) {
  win32::HandleState& state = win32::handle_state(handle);
  state = {win32::os::get_std_handle(std_handle_id(handle)), &win32::device_routine};
  if (state.handle == nullptr || state.handle == INVALID_HANDLE_VALUE) return HandleKind::OtherDevice;
  switch (win32::os::get_file_type(state.handle)) {
    case FILE_TYPE_DISK: state.routine = disk_routine_of(state.handle); return HandleKind::RegularFile;
    case FILE_TYPE_PIPE: classify_pipe(state); return HandleKind::Stream;
    case FILE_TYPE_CHAR: break;
    default: return HandleKind::OtherDevice;
  }
  DWORD mode = 0;
  if (win32::os::get_console_mode(state.handle, &mode) == 0) return HandleKind::OtherDevice;
  state.routine = &win32::console_routine;
  state.line_maker = win32::line_maker_of(mode);
  return HandleKind::Terminal;
}

}  // namespace platform
