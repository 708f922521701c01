// Win32 back end: one ReadFile or WriteFile on a handle, made whole: when it
// returns, the transfer has ended, and its count and error are its own. The
// calls go to the system through os_calls.h.
#pragma once

#include <cstdint>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform::win32 {

// What one call transferred and how it ended: `error` is ERROR_SUCCESS when
// the call succeeded, and so it is for a message longer than the request
// (ERROR_MORE_DATA), which delivered what fits.
struct Transfer {
  DWORD count;
  DWORD error;
};

// A call without an OVERLAPPED, for a handle not opened for overlapped I/O:
// the system itself waits until the transfer has ended.
Transfer plain_read(HANDLE handle, std::uint8_t* buffer, DWORD capacity);
Transfer plain_write(HANDLE handle, const std::uint8_t* bytes, DWORD count);

// Waits until a client has connected to the server end `handle` of a named
// pipe (ConnectNamedPipe), plainly or with an OVERLAPPED of its own as
// overlapped_read; a transfer of no byte. ERROR_PIPE_CONNECTED: the client
// was connected before the call. A non-blocking pipe answers at once, with
// ERROR_PIPE_LISTENING while no client has come.
Transfer plain_connect(HANDLE handle);
Transfer overlapped_connect(HANDLE handle);

// A call with an OVERLAPPED of its own, for a handle opened for overlapped
// I/O, that starts at `offset` (on a disk file; a pipe ignores it) and is
// waited for on an event of the back end's own until it has ended. The
// event's handle goes into the OVERLAPPED with its low-order bit set, which
// keeps the completion out of any I/O completion port that whoever handed
// the handle on has bound it to: a packet there would carry the address of
// our OVERLAPPED into that process. When no event can be had, the call is
// not made and fails with ERROR_NOT_ENOUGH_MEMORY; the next one tries to
// make the event again. The end of a disk file (ERROR_HANDLE_EOF) is a read
// of no byte.
Transfer overlapped_read(HANDLE handle, std::uint8_t* buffer, DWORD capacity, ULONGLONG offset);
Transfer overlapped_write(HANDLE handle, const std::uint8_t* bytes, DWORD count, ULONGLONG offset);

// The calls of one I/O mode of a handle: plain calls for one opened
// without FILE_FLAG_OVERLAPPED, overlapped ones otherwise.
struct IoModeCalls {
  Transfer (*read)(HANDLE handle, std::uint8_t* buffer, DWORD capacity);
  Transfer (*write)(HANDLE handle, const std::uint8_t* bytes, DWORD count);
  Transfer (*connect)(HANDLE handle);
};

// Plain calls, and overlapped ones from offset 0 (for pipes).
extern const IoModeCalls plain_calls;
extern const IoModeCalls overlapped_calls;

}  // namespace platform::win32
