// Win32 back end: every call of the system that the back end's transfers
// and its classification of the standard handles make, in one place. Each is
// a thin wrapper of the one Win32 function named beside it, with the
// arguments the back end never varies left out; os_calls.cpp defines them on
// the system, and is the only file of the back end that calls those
// functions. The binding is made by the linker: a program built with another
// definition of these functions (a test's scripted answers) runs the back
// end's own code against it. Each has the system's calling convention, so
// that a wrapper whose arguments are its function's own is one jump to it.
// The start of the pause's interpreter (process_start.cpp), the
// environment, memory and the end of the process call the system directly:
// they are no transfer and no classification.
//
// To add a call: declare its wrapper here, define it in os_calls.cpp and in
// every scripted definition (tests/win32/scripted_os_calls.cpp), and reach
// the system only through it.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace platform::win32::os {

// GetStdHandle.
HANDLE WINAPI get_std_handle(DWORD id);

// GetFileType.
DWORD WINAPI get_file_type(HANDLE handle);

// GetConsoleMode: nonzero, with the mode, when the handle is a console's.
BOOL WINAPI get_console_mode(HANDLE handle, DWORD* mode);

// GetNamedPipeHandleStateA, asked only for the handle's state (PIPE_NOWAIT,
// PIPE_READMODE_MESSAGE).
BOOL WINAPI get_named_pipe_handle_state(HANDLE handle, DWORD* state);

// GetNamedPipeInfo, without the most instances.
BOOL WINAPI get_named_pipe_info(HANDLE handle, DWORD* flags, DWORD* out_size, DWORD* in_size);

// NtQueryInformationFile for FileModeInformation: the status (0 when the
// mode was had), and in `mode` the FILE_MODE_INFORMATION flags that the
// handle's file object was opened with.
LONG WINAPI query_file_mode(HANDLE handle, ULONG* mode);

// GetFileInformationByHandle.
BOOL WINAPI get_file_information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info);

// CompareObjectHandles: nonzero when two handles are of one kernel object.
using ObjectComparison = BOOL(WINAPI*)(HANDLE first, HANDLE second);

// CompareObjectHandles looked up in kernelbase.dll (GetModuleHandleA,
// GetProcAddress), where Windows has it from Windows 10 on: the program
// imports nothing beyond kernel32.dll and ntdll.dll. Null where the system
// has none.
ObjectComparison WINAPI find_object_comparison();

// SetFilePointerEx by 0 from FILE_CURRENT: where the file pointer stands.
BOOL WINAPI get_file_pointer(HANDLE handle, ULONGLONG* offset);

// ReadFile and WriteFile.
BOOL WINAPI read_file(HANDLE handle, void* buffer, DWORD capacity, DWORD* count, OVERLAPPED* overlapped);
BOOL WINAPI write_file(HANDLE handle, const void* bytes, DWORD count, DWORD* written, OVERLAPPED* overlapped);

// ConnectNamedPipe: waits for the client of a named pipe's server end, or
// (with an OVERLAPPED) starts to.
BOOL WINAPI connect_named_pipe(HANDLE handle, OVERLAPPED* overlapped);

// GetOverlappedResult, waiting until the transfer has ended.
BOOL WINAPI get_overlapped_result(HANDLE handle, OVERLAPPED* overlapped, DWORD* count);

// CreateEventA for an unnamed manual-reset event, not signalled.
HANDLE WINAPI create_event();

// WaitForSingleObject without a time limit.
DWORD WINAPI wait_for_event(HANDLE event);

// Sleep.
void WINAPI sleep(DWORD milliseconds);

// GetLastError: the error of the last of these calls that failed.
DWORD WINAPI get_last_error();

}  // namespace platform::win32::os
