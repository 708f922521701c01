#include "platform/win32/transfer_routines.h"

#include "platform/win32/os_calls.h"

namespace platform::win32 {
namespace {

// How long a transfer that cannot go on yet waits before it asks again.
constexpr DWORD not_ready_pause_ms = 10;

Transfer device_read(HandleState& state, std::uint8_t* buffer, DWORD capacity) {
  const Transfer transfer = plain_read(state.handle, buffer, capacity);
  if (transfer.error == ERROR_OPERATION_ABORTED) os::sleep(not_ready_pause_ms);
  return transfer;
}

Transfer device_write(HandleState& state, const std::uint8_t* bytes, DWORD count) {
  return plain_write(state.handle, bytes, count);
}

Transfer overlapped_disk_read(HandleState& state, std::uint8_t* buffer, DWORD capacity) {
  const Transfer transfer = overlapped_read(state.handle, buffer, capacity, state.position->offset);
  state.position->offset += transfer.count;
  return transfer;
}

Transfer overlapped_disk_write(HandleState& state, const std::uint8_t* bytes, DWORD count) {
  const Transfer transfer = overlapped_write(state.handle, bytes, count, state.position->offset);
  state.position->offset += transfer.count;
  return transfer;
}

// The disk file turned out to be opened for overlapped I/O.
void become_overlapped_disk_file(HandleState& state) {
  state.position = position_of_file(state.handle);
  state.routine = &overlapped_disk_routine;
}

Transfer disk_read(HandleState& state, std::uint8_t* buffer, DWORD capacity) {
  const Transfer transfer = plain_read(state.handle, buffer, capacity);
  if (transfer.error != ERROR_INVALID_PARAMETER) return transfer;
  become_overlapped_disk_file(state);
  return overlapped_disk_read(state, buffer, capacity);
}

Transfer disk_write(HandleState& state, const std::uint8_t* bytes, DWORD count) {
  const Transfer transfer = plain_write(state.handle, bytes, count);
  if (transfer.error != ERROR_INVALID_PARAMETER) return transfer;
  become_overlapped_disk_file(state);
  return overlapped_disk_write(state, bytes, count);
}

// Whether the pipe's server end, still listening, may be asked again: its
// client has connected (and may have gone again, ERROR_NO_DATA, which the
// call then meets as a closed pipe), or, a non-blocking pipe, not yet, after
// a pause. The error of a wait that failed otherwise.
DWORD wait_for_client(const HandleState& state) {
  const DWORD error = state.io_mode->connect(state.handle).error;
  switch (error) {
    case ERROR_PIPE_LISTENING: os::sleep(not_ready_pause_ms); return ERROR_SUCCESS;
    case ERROR_PIPE_CONNECTED:
    case ERROR_NO_DATA: return ERROR_SUCCESS;
    default: return error;
  }
}

// `call()` on a pipe end, made again once the client of a server end that
// is still listening (ERROR_PIPE_LISTENING) has connected.
template <typename Call>
Transfer once_connected(const HandleState& state, Call call) {
  for (;;) {
    const Transfer transfer = call();
    if (transfer.error != ERROR_PIPE_LISTENING) return transfer;
    const DWORD error = wait_for_client(state);
    if (error != ERROR_SUCCESS) return {0, error};
  }
}

Transfer pipe_read(HandleState& state, std::uint8_t* buffer, DWORD capacity) {
  for (;;) {
    const Transfer transfer =
        once_connected(state, [&] { return state.io_mode->read(state.handle, buffer, capacity); });
    if (transfer.count > 0 || transfer.error != ERROR_SUCCESS) return transfer;
  }
}

Transfer pipe_write(HandleState& state, const std::uint8_t* bytes, DWORD count) {
  return once_connected(state, [&] { return state.io_mode->write(state.handle, bytes, count); });
}

Transfer nowait_pipe_read(HandleState& state, std::uint8_t* buffer, DWORD capacity) {
  for (;;) {
    const Transfer transfer =
        once_connected(state, [&] { return state.io_mode->read(state.handle, buffer, capacity); });
    if (transfer.error == ERROR_NO_DATA) {
      os::sleep(not_ready_pause_ms);
    } else if (transfer.count > 0 || transfer.error != ERROR_SUCCESS) {
      return transfer;
    }
  }
}

Transfer nowait_pipe_write(HandleState& state, const std::uint8_t* bytes, DWORD count) {
  const DWORD piece = state.piece_limit != 0 && state.piece_limit < count ? state.piece_limit : count;
  for (;;) {
    const Transfer transfer = once_connected(state, [&] { return state.io_mode->write(state.handle, bytes, piece); });
    if (transfer.count > 0 || transfer.error != ERROR_SUCCESS) return transfer;
    os::sleep(not_ready_pause_ms);
  }
}

Transfer socket_read(HandleState& state, std::uint8_t* buffer, DWORD capacity) {
  return state.io_mode->read(state.handle, buffer, capacity);
}

// Both refusals of unbuffered_disk_routine: no call is made.
Transfer unbuffered_disk_read(HandleState& /*state*/, std::uint8_t* /*buffer*/, DWORD /*capacity*/) {
  return {0, ERROR_INVALID_PARAMETER};
}

Transfer unbuffered_disk_write(HandleState& /*state*/, const std::uint8_t* /*bytes*/, DWORD /*count*/) {
  return {0, ERROR_ACCESS_DENIED};
}

}  // namespace

const TransferRoutine device_routine = {device_read, device_write};
const TransferRoutine disk_routine = {disk_read, disk_write};
const TransferRoutine overlapped_disk_routine = {overlapped_disk_read, overlapped_disk_write};
const TransferRoutine pipe_routine = {pipe_read, pipe_write};
const TransferRoutine nowait_pipe_routine = {nowait_pipe_read, nowait_pipe_write};
const TransferRoutine socket_routine = {socket_read, pipe_write};
const TransferRoutine unbuffered_disk_routine = {unbuffered_disk_read, unbuffered_disk_write};

}  // namespace platform::win32
