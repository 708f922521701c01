#include "platform/win32/system_calls.h"

#include <cstring>

#include "platform/win32/os_calls.h"

namespace platform::win32 {
namespace {

// The event that overlapped calls wait on, made at the first call that needs
// it; null while it cannot be made, and tried again at the next call.
HANDLE made_event = nullptr;

HANDLE transfer_event() {
  if (made_event == nullptr) made_event = os::create_event();
  return made_event;
}

Transfer ended_call(BOOL ended, DWORD count) {
  const DWORD error = ended ? ERROR_SUCCESS : os::get_last_error();
  return {count, error == ERROR_MORE_DATA ? ERROR_SUCCESS : error};
}

// `start(overlapped)` makes the call on `handle`; see overlapped_read.
template <typename Start>
Transfer overlapped_call(HANDLE handle, ULONGLONG offset, Start start) {
  const HANDLE event = transfer_event();
  if (event == nullptr) return {0, ERROR_NOT_ENOUGH_MEMORY};
  OVERLAPPED overlapped;
  std::memset(&overlapped, 0, sizeof overlapped);
  overlapped.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<ULONG_PTR>(event) | 1u);
  overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  BOOL ended = start(&overlapped);
  DWORD error = ended ? ERROR_SUCCESS : os::get_last_error();
  // A call that returns TRUE has ended, but only GetOverlappedResult tells
  // its count for certain; so does one that delivered part of a message.
  if (ended || error == ERROR_IO_PENDING || error == ERROR_MORE_DATA) {
    if (error == ERROR_IO_PENDING) os::wait_for_event(event);
    ended = os::get_overlapped_result(handle, &overlapped, &count);
    error = ended ? ERROR_SUCCESS : os::get_last_error();
  }
  if (error == ERROR_HANDLE_EOF) return {0, ERROR_SUCCESS};
  return {count, error == ERROR_MORE_DATA ? ERROR_SUCCESS : error};
}

}  // namespace

Transfer plain_read(HANDLE handle, std::uint8_t* buffer, DWORD capacity) {
  DWORD count = 0;
  const BOOL ended = os::read_file(handle, buffer, capacity, &count, nullptr);
  return ended_call(ended, count);
}

Transfer plain_write(HANDLE handle, const std::uint8_t* bytes, DWORD count) {
  DWORD written = 0;
  const BOOL ended = os::write_file(handle, bytes, count, &written, nullptr);
  return ended_call(ended, written);
}

Transfer overlapped_read(HANDLE handle, std::uint8_t* buffer, DWORD capacity, ULONGLONG offset) {
  return overlapped_call(handle, offset, [&](OVERLAPPED* overlapped) {
    return os::read_file(handle, buffer, capacity, nullptr, overlapped);
  });
}

Transfer overlapped_write(HANDLE handle, const std::uint8_t* bytes, DWORD count, ULONGLONG offset) {
  return overlapped_call(handle, offset, [&](OVERLAPPED* overlapped) {
    return os::write_file(handle, bytes, count, nullptr, overlapped);
  });
}

Transfer plain_connect(HANDLE handle) { return ended_call(os::connect_named_pipe(handle, nullptr), 0); }

Transfer overlapped_connect(HANDLE handle) {
  return overlapped_call(handle, 0, [&](OVERLAPPED* overlapped) { return os::connect_named_pipe(handle, overlapped); });
}

namespace {

Transfer overlapped_pipe_read(HANDLE handle, std::uint8_t* buffer, DWORD capacity) {
  return overlapped_read(handle, buffer, capacity, 0);
}

Transfer overlapped_pipe_write(HANDLE handle, const std::uint8_t* bytes, DWORD count) {
  return overlapped_write(handle, bytes, count, 0);
}

}  // namespace

const IoModeCalls plain_calls = {plain_read, plain_write, plain_connect};
const IoModeCalls overlapped_calls = {overlapped_pipe_read, overlapped_pipe_write, overlapped_connect};

}  // namespace platform::win32
