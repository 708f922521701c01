// A scripted definition of the Win32 back end's table of system calls
// (src/platform/win32/os_calls.h): each call the back end makes takes the
// next answer of a script, which names the call it expects, what it returns,
// the error it sets and the bytes it delivers, and may name what the back
// end must pass. A call the script does not expect there ends the case at
// once with a failure that names both.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace scripted {

enum class Call {
  GetStdHandle,
  GetFileType,
  GetConsoleMode,
  GetNamedPipeHandleState,
  GetNamedPipeInfo,
  NtQueryInformationFile,
  GetFileInformationByHandle,
  SetFilePointerEx,
  ReadFile,
  WriteFile,
  GetOverlappedResult,
  CreateEventA,
  WaitForSingleObject,
  Sleep,
  ConnectNamedPipe,
  // The lookup of CompareObjectHandles: `returns` nonzero finds the
  // function, whose calls then take CompareObjectHandles answers; 0 finds
  // none.
  GetProcAddress,
  CompareObjectHandles,
};

// No check of what the back end passes.
inline constexpr DWORD any = 0xFFFFFFFFu;
// `offset`: the call must be a plain one, without an OVERLAPPED.
inline constexpr DWORD no_overlapped = 0xFFFFFFFEu;

// One answer of the system.
struct Answer {
  Call call;
  // What the call returns: a BOOL, an NTSTATUS (NtQueryInformationFile), a
  // file type (GetFileType) or a handle's value (GetStdHandle,
  // CreateEventA; 0 is NULL).
  DWORD returns = TRUE;
  DWORD error = ERROR_SUCCESS;  // what GetLastError gives after it
  // ReadFile: the bytes it puts into the buffer (also for a transfer that
  // is left pending).
  std::string_view bytes = {};
  // The count the call reports: ReadFile (`any`: the length of `bytes`),
  // WriteFile (the bytes it takes; `any`: all offered), GetOverlappedResult
  // (`any`: 0), GetNamedPipeInfo (the buffer, either way).
  DWORD count = any;
  // What the call's out argument gets: the console mode, the pipe handle's
  // state, the pipe's flags, the file's mode, the file index, the file
  // pointer.
  DWORD value = 0;
  // What the back end must pass: ReadFile's capacity, WriteFile's count,
  // Sleep's pause (at least).
  DWORD offered = any;
  // ReadFile, WriteFile and ConnectNamedPipe: the offset the OVERLAPPED must
  // start at, or no_overlapped for a plain call.
  DWORD offset = any;
};

// Starts a script; the bytes taken so far are forgotten.
void play(std::vector<Answer> answers);

// Whether every answer of the script has been given.
bool finished();

// The bytes that the WriteFile answers took since the last call of this.
std::string take_written();

// Writes `message` as the case's failure and ends the process with status 1.
[[noreturn]] void fail(const std::string& message);

}  // namespace scripted
