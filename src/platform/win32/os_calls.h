// Win32 back end: every call of the system that the back end's transfers
// and its classification of the standard handles make, in one place. Each is
// a thin wrapper of the one Win32 function named beside it, with the
// arguments the back end never varies left out; os_calls.cpp defines them on
// the system, and is the only file of the back end that calls those
// functions. The binding is made by the linker: a program built with another
// definition of these functions (a test's scripted answers) runs the back
// end's own code against it.
//
// To add a call: declare its wrapper here, define it in os_calls.cpp and in
// every scripted definition (tests/win32/scripted_os_calls.cpp), and reach
// the system only through it.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform::win32::os {

// GetStdHandle.
HANDLE get_std_handle(DWORD id);

// GetFileType.
DWORD get_file_type(HANDLE handle);

// GetConsoleMode: nonzero, with the mode, when the handle is a console's.
BOOL get_console_mode(HANDLE handle, DWORD* mode);

// GetNamedPipeHandleStateA, asked only for the handle's state (PIPE_NOWAIT,
// PIPE_READMODE_MESSAGE).
BOOL get_named_pipe_handle_state(HANDLE handle, DWORD* state);

// GetNamedPipeInfo, without the most instances.
BOOL get_named_pipe_info(HANDLE handle, DWORD* flags, DWORD* out_size, DWORD* in_size);

// NtQueryInformationFile for FileModeInformation: the status (0 when the
// mode was had), and in `mode` the FILE_MODE_INFORMATION flags that the
// handle's file object was opened with.
LONG query_file_mode(HANDLE handle, ULONG* mode);

// GetFileInformationByHandle.
BOOL get_file_information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info);

// CompareObjectHandles: nonzero when two handles are of one kernel object.
using ObjectComparison = BOOL(WINAPI*)(HANDLE first, HANDLE second);

// CompareObjectHandles looked up in kernelbase.dll (GetModuleHandleA,
// GetProcAddress), where Windows has it from Windows 10 on: the program
// imports nothing beyond kernel32.dll and ntdll.dll. Null where the system
// has none.
ObjectComparison find_object_comparison();

// SetFilePointerEx by 0 from FILE_CURRENT: where the file pointer stands.
BOOL get_file_pointer(HANDLE handle, ULONGLONG* offset);

// ReadFile and WriteFile.
BOOL read_file(HANDLE handle, void* buffer, DWORD capacity, DWORD* count, OVERLAPPED* overlapped);
BOOL write_file(HANDLE handle, const void* bytes, DWORD count, DWORD* written, OVERLAPPED* overlapped);

// ConnectNamedPipe: waits for the client of a named pipe's server end, or
// (with an OVERLAPPED) starts to.
BOOL connect_named_pipe(HANDLE handle, OVERLAPPED* overlapped);

// GetOverlappedResult, waiting until the transfer has ended.
BOOL get_overlapped_result(HANDLE handle, OVERLAPPED* overlapped, DWORD* count);

// CreateEventA for an unnamed manual-reset event, not signalled.
HANDLE create_event();

// WaitForSingleObject without a time limit.
DWORD wait_for_event(HANDLE event);

// Sleep.
void sleep(DWORD milliseconds);

// GetLastError: the error of the last of these calls that failed.
DWORD get_last_error();

}  // namespace platform::win32::os
