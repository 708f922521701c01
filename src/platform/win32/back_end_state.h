// Win32 back end: what it keeps for each standard handle for the run: what
// classify_handle learnt of it (the table is classify_handle.cpp's), and the
// positions of disk files opened for overlapped I/O (back_end_state.cpp,
// with the system's comparison of handles that decides which share one).
#pragma once

#include <cstdint>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/system_calls.h"

namespace platform::win32 {

struct HandleState;

// The transfer routine of one kind of handle: one read, or one write that
// may take fewer bytes than offered, each waiting as the kind needs (see
// transfer_routines.h).
struct TransferRoutine {
  Transfer (*read)(HandleState& state, std::uint8_t* buffer, DWORD capacity);
  Transfer (*write)(HandleState& state, const std::uint8_t* bytes, DWORD count);
};

struct FilePosition;

// Who makes a console's lines: the console itself while its line input is
// on (ENABLE_LINE_INPUT), the back end while it is off (console_routine).
enum class LineMaker { Console, BackEnd };

// What the transfers on one standard handle go by, set by classify_handle
// before the first of them; `routine` is replaced once at most, by a disk
// file found to be opened for overlapped I/O.
struct HandleState {
  HANDLE handle = nullptr;                    // the system's handle; null or invalid when there is none
  const TransferRoutine* routine = nullptr;   // the routine of its kind
  const IoModeCalls* io_mode = nullptr;       // a pipe's calls: plain for an end not opened for overlapped I/O
  DWORD piece_limit = 0;                      // a non-blocking pipe: the most one write can take (0: no limit)
  FilePosition* position = nullptr;           // an overlapped disk file: where its next transfer starts
  LineMaker line_maker = LineMaker::Console;  // a console: who makes its lines, as it was last asked
};

// The state of `handle`; one that was never classified is used as one that
// cannot be told (a device with no system handle, on which every call fails).
HandleState& handle_state(StdHandle handle);

// Where the transfers on a disk file opened for overlapped I/O, which keeps
// no file pointer for them, go on, as a file pointer would: one position for
// the standard handles of one file object, as one file pointer serves them
// (a duplicate, as 2>&1 makes it: standard output and standard error
// interleave), and one for each open of its own (two opens of one file, as
// >f 2<>f makes them, each write at their own pointer). Where the system
// cannot tell whether two handles are of one file object (no
// CompareObjectHandles, before Windows 10), the handles of one file, as its
// volume and index tell, share one position.
struct FilePosition {
  HANDLE handle;  // the handle that took it
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
  ULONGLONG offset;
};

// The position of the file behind `handle`, shared with any standard handle
// that took one before and goes by the same one (see FilePosition); a new
// one starts where the handle's file pointer stands. Taken once at most for
// each standard handle.
FilePosition* position_of_file(HANDLE handle);

}  // namespace platform::win32
