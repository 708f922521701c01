// Win32 back end: the calls of os_calls.h, made on the system.
#include "platform/win32/os_calls.h"

#include <winternl.h>

namespace platform::win32::os {

HANDLE WINAPI get_std_handle(DWORD id) { return GetStdHandle(id); }

DWORD WINAPI get_file_type(HANDLE handle) { return GetFileType(handle); }

BOOL WINAPI get_console_mode(HANDLE handle, DWORD* mode) { return GetConsoleMode(handle, mode); }

BOOL WINAPI get_named_pipe_handle_state(HANDLE handle, DWORD* state) {
  return GetNamedPipeHandleStateA(handle, state, nullptr, nullptr, nullptr, nullptr, 0);
}

BOOL WINAPI get_named_pipe_info(HANDLE handle, DWORD* flags, DWORD* out_size, DWORD* in_size) {
  return GetNamedPipeInfo(handle, flags, out_size, in_size, nullptr);
}

LONG WINAPI query_file_mode(HANDLE handle, ULONG* mode) {
  IO_STATUS_BLOCK status;
  FILE_MODE_INFORMATION info;
  info.Mode = 0;
  const NTSTATUS result = NtQueryInformationFile(handle, &status, &info, sizeof info, FileModeInformation);
  *mode = info.Mode;
  return result;
}

BOOL WINAPI get_file_information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(handle, info);
}

ObjectComparison WINAPI find_object_comparison() {
  const HMODULE kernelbase = GetModuleHandleA("kernelbase.dll");
  const FARPROC found = kernelbase != nullptr ? GetProcAddress(kernelbase, "CompareObjectHandles") : nullptr;
  // A function's address goes through the type that stands for any.
  return reinterpret_cast<ObjectComparison>(reinterpret_cast<void (*)()>(found));
}

BOOL WINAPI get_file_pointer(HANDLE handle, ULONGLONG* offset) {
  LARGE_INTEGER here;
  LARGE_INTEGER none;
  none.QuadPart = 0;
  const BOOL moved = SetFilePointerEx(handle, none, &here, FILE_CURRENT);
  if (moved) *offset = static_cast<ULONGLONG>(here.QuadPart);
  return moved;
}

BOOL WINAPI read_file(HANDLE handle, void* buffer, DWORD capacity, DWORD* count, OVERLAPPED* overlapped) {
  return ReadFile(handle, buffer, capacity, count, overlapped);
}

BOOL WINAPI write_file(HANDLE handle, const void* bytes, DWORD count, DWORD* written, OVERLAPPED* overlapped) {
  return WriteFile(handle, bytes, count, written, overlapped);
}

BOOL WINAPI connect_named_pipe(HANDLE handle, OVERLAPPED* overlapped) { return ConnectNamedPipe(handle, overlapped); }

BOOL WINAPI get_overlapped_result(HANDLE handle, OVERLAPPED* overlapped, DWORD* count) {
  return GetOverlappedResult(handle, overlapped, count, TRUE);
}

HANDLE WINAPI create_event() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

DWORD WINAPI wait_for_event(HANDLE event) { return WaitForSingleObject(event, INFINITE); }

void WINAPI sleep(DWORD milliseconds) { Sleep(milliseconds); }

DWORD WINAPI get_last_error() { return GetLastError(); }

}  // namespace platform::win32::os
