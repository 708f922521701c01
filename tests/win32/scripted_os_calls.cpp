// The table of system calls of os_calls.h, answered from a script (see
// scripted_os_calls.h).
#include "scripted_os_calls.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/os_calls.h"

namespace scripted {
namespace {

std::vector<Answer> script;
std::size_t next = 0;
DWORD last_error = ERROR_SUCCESS;
std::string written;

const char* name_of(Call call) {
  static const char* const names[] = {"GetStdHandle",
                                      "GetFileType",
                                      "GetConsoleMode",
                                      "GetNamedPipeHandleState",
                                      "GetNamedPipeInfo",
                                      "NtQueryInformationFile",
                                      "GetFileInformationByHandle",
                                      "SetFilePointerEx",
                                      "ReadFile",
                                      "WriteFile",
                                      "GetOverlappedResult",
                                      "CreateEventA",
                                      "WaitForSingleObject",
                                      "Sleep",
                                      "ConnectNamedPipe",
                                      "GetProcAddress",
                                      "CompareObjectHandles"};
  return names[static_cast<int>(call)];
}

// The next answer, which must be one for `call`; its error becomes the last.
const Answer& answer(Call call) {
  if (next >= script.size()) fail(std::string("the back end called ") + name_of(call) + " after the script's end");
  const Answer& a = script[next];
  if (a.call != call) {
    fail("answer " + std::to_string(next + 1) + ": the back end called " + name_of(call) + ", the script expects " +
         name_of(a.call));
  }
  ++next;
  last_error = a.error;
  return a;
}

void expect_offered(const Answer& a, DWORD offered) {
  if (a.offered != any && offered != a.offered) {
    fail(std::string(name_of(a.call)) + " offered " + std::to_string(offered) + ", the script expects " +
         std::to_string(a.offered));
  }
}

// An overlapped call's OVERLAPPED: at the offset the script names, with an
// event whose low-order bit is set (which keeps its completion out of any
// completion port).
void expect_overlapped(const Answer& a, const OVERLAPPED* overlapped) {
  if (a.offset == any) return;
  if (a.offset == no_overlapped) {
    if (overlapped != nullptr) fail(std::string(name_of(a.call)) + " with an OVERLAPPED, the script expects none");
    return;
  }
  if (overlapped == nullptr) fail(std::string(name_of(a.call)) + " without an OVERLAPPED, the script expects one");
  if (overlapped->Offset != a.offset || overlapped->OffsetHigh != 0) {
    fail(std::string(name_of(a.call)) + " at offset " + std::to_string(overlapped->Offset) + ", the script expects " +
         std::to_string(a.offset));
  }
  if ((reinterpret_cast<ULONG_PTR>(overlapped->hEvent) & 1u) == 0) {
    fail(std::string(name_of(a.call)) + " with an event whose low-order bit is clear");
  }
}

BOOL WINAPI compare_object_handles(HANDLE /*first*/, HANDLE /*second*/) {
  return static_cast<BOOL>(answer(Call::CompareObjectHandles).returns);
}

HANDLE handle_of(DWORD value) { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(static_cast<LONG>(value))); }

}  // namespace

void play(std::vector<Answer> answers) {
  script = std::move(answers);
  next = 0;
  written.clear();
}

bool finished() { return next == script.size(); }

std::string take_written() {
  std::string taken;
  taken.swap(written);
  return taken;
}

void fail(const std::string& message) {
  std::printf("  FAILED: %s\n", message.c_str());
  std::fflush(stdout);
  ExitProcess(1);
}

}  // namespace scripted

namespace platform::win32::os {

using scripted::answer;
using scripted::Call;

HANDLE WINAPI get_std_handle(DWORD /*id*/) { return scripted::handle_of(answer(Call::GetStdHandle).returns); }

DWORD WINAPI get_file_type(HANDLE /*handle*/) { return answer(Call::GetFileType).returns; }

BOOL WINAPI get_console_mode(HANDLE /*handle*/, DWORD* mode) {
  const scripted::Answer& a = answer(Call::GetConsoleMode);
  *mode = a.value;
  return static_cast<BOOL>(a.returns);
}

BOOL WINAPI get_named_pipe_handle_state(HANDLE /*handle*/, DWORD* state) {
  const scripted::Answer& a = answer(Call::GetNamedPipeHandleState);
  *state = a.value;
  return static_cast<BOOL>(a.returns);
}

BOOL WINAPI get_named_pipe_info(HANDLE /*handle*/, DWORD* flags, DWORD* out_size, DWORD* in_size) {
  const scripted::Answer& a = answer(Call::GetNamedPipeInfo);
  *flags = a.value;
  *out_size = a.count;
  *in_size = a.count;
  return static_cast<BOOL>(a.returns);
}

LONG WINAPI query_file_mode(HANDLE /*handle*/, ULONG* mode) {
  const scripted::Answer& a = answer(Call::NtQueryInformationFile);
  *mode = a.value;
  return static_cast<LONG>(a.returns);
}

BOOL WINAPI get_file_information(HANDLE /*handle*/, BY_HANDLE_FILE_INFORMATION* info) {
  const scripted::Answer& a = answer(Call::GetFileInformationByHandle);
  std::memset(info, 0, sizeof *info);
  info->dwVolumeSerialNumber = 1;
  info->nFileIndexLow = a.value;
  return static_cast<BOOL>(a.returns);
}

BOOL WINAPI get_file_pointer(HANDLE /*handle*/, ULONGLONG* offset) {
  const scripted::Answer& a = answer(Call::SetFilePointerEx);
  *offset = a.value;
  return static_cast<BOOL>(a.returns);
}

BOOL WINAPI read_file(HANDLE /*handle*/, void* buffer, DWORD capacity, DWORD* count, OVERLAPPED* overlapped) {
  const scripted::Answer& a = answer(Call::ReadFile);
  scripted::expect_offered(a, capacity);
  scripted::expect_overlapped(a, overlapped);
  if (a.bytes.size() > capacity) scripted::fail("the script delivers more bytes than ReadFile was offered room for");
  std::memcpy(buffer, a.bytes.data(), a.bytes.size());
  if (count != nullptr) *count = a.count == scripted::any ? static_cast<DWORD>(a.bytes.size()) : a.count;
  return static_cast<BOOL>(a.returns);
}

BOOL WINAPI write_file(HANDLE /*handle*/, const void* bytes, DWORD count, DWORD* written, OVERLAPPED* overlapped) {
  const scripted::Answer& a = answer(Call::WriteFile);
  scripted::expect_offered(a, count);
  scripted::expect_overlapped(a, overlapped);
  const DWORD taken = a.count == scripted::any ? count : a.count;
  if (taken > count) scripted::fail("the script takes more bytes than WriteFile was offered");
  scripted::written.append(static_cast<const char*>(bytes), taken);
  if (written != nullptr) *written = taken;
  return static_cast<BOOL>(a.returns);
}

BOOL WINAPI get_overlapped_result(HANDLE /*handle*/, OVERLAPPED* /*overlapped*/, DWORD* count) {
  const scripted::Answer& a = answer(Call::GetOverlappedResult);
  *count = a.count == scripted::any ? 0 : a.count;
  return static_cast<BOOL>(a.returns);
}

BOOL WINAPI connect_named_pipe(HANDLE /*handle*/, OVERLAPPED* overlapped) {
  const scripted::Answer& a = answer(Call::ConnectNamedPipe);
  scripted::expect_overlapped(a, overlapped);
  return static_cast<BOOL>(a.returns);
}

ObjectComparison WINAPI find_object_comparison() {
  return answer(Call::GetProcAddress).returns != 0 ? scripted::compare_object_handles : nullptr;
}

HANDLE WINAPI create_event() { return scripted::handle_of(answer(Call::CreateEventA).returns); }

DWORD WINAPI wait_for_event(HANDLE /*event*/) { return answer(Call::WaitForSingleObject).returns; }

void WINAPI sleep(DWORD milliseconds) {
  const scripted::Answer& a = answer(Call::Sleep);
  if (a.offered != scripted::any && milliseconds < a.offered) {
    scripted::fail("a pause of " + std::to_string(milliseconds) + " ms, the script expects at least " +
                   std::to_string(a.offered));
  }
}

DWORD WINAPI get_last_error() { return scripted::last_error; }

}  // namespace platform::win32::os
