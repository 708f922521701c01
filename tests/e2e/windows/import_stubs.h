// Stand-ins for two system calls in a program that handle_launcher.exe
// starts, put in place of the program's own imports before its first
// instruction runs: the launcher starts it as a debugger would, stops it at
// its entry point, writes the stand-ins' code into it and points the
// program's import entries for CreateEventA or ReadFile at them, then lets
// the program go and stops debugging it. The program's own code is not
// changed; only the calls of the one system function it imports by that
// name reach the stand-in.
//   failing_event: CreateEventA fails (ERROR_NOT_ENOUGH_MEMORY) for its
//                  first `count` calls, and then makes the event as asked.
//   aborted_read:  ReadFile fails with ERROR_OPERATION_ABORTED every time,
//                  as a console read cut short by Ctrl+C does; the calls
//                  are counted.
#pragma once

#include <windows.h>

#include <cstring>
#include <initializer_list>

namespace import_stubs {

enum class Stub { None, FailingEvent, AbortedRead };

// What the stand-in's page in the program holds: its code, then its data.
struct StubPage {
  unsigned char code[64];
  DWORD calls;           // calls of the stand-in so far
  DWORD failures;        // FailingEvent: how many calls fail
  DWORD set_last_error;  // the address of SetLastError
  DWORD real_function;   // FailingEvent: the address of CreateEventA
};

// Machine code (i686) of the stand-ins. `page` is the address of the
// StubPage in the program.
class CodeWriter {
 public:
  explicit CodeWriter(unsigned char* code) : code_(code) {}
  void bytes(std::initializer_list<unsigned char> list) {
    for (unsigned char b : list) code_[size_++] = b;
  }
  void word(DWORD value) {
    std::memcpy(code_ + size_, &value, sizeof value);
    size_ += sizeof value;
  }

 private:
  unsigned char* code_;
  int size_ = 0;
};

inline DWORD field(DWORD page, const void* page_image, const void* member) {
  return page + static_cast<DWORD>(static_cast<const char*>(member) - static_cast<const char*>(page_image));
}

// CreateEventA(attributes, manual, initial, name): four arguments of 4 bytes.
//   mov eax,[calls]; cmp eax,[failures]; jae real; inc dword [calls];
//   push 8; call [set_last_error]; xor eax,eax; ret 16;
//   real: jmp [real_function]
inline void write_failing_event(StubPage& image, DWORD page) {
  CodeWriter w(image.code);
  w.bytes({0xA1});
  w.word(field(page, &image, &image.calls));
  w.bytes({0x3B, 0x05});
  w.word(field(page, &image, &image.failures));
  w.bytes({0x73, 0x13, 0xFF, 0x05});
  w.word(field(page, &image, &image.calls));
  w.bytes({0x6A, 0x08, 0xFF, 0x15});
  w.word(field(page, &image, &image.set_last_error));
  w.bytes({0x31, 0xC0, 0xC2, 0x10, 0x00, 0xFF, 0x25});
  w.word(field(page, &image, &image.real_function));
}

// ReadFile(handle, buffer, count, done, overlapped): five arguments.
//   inc dword [calls]; push 995; call [set_last_error]; xor eax,eax; ret 20
inline void write_aborted_read(StubPage& image, DWORD page) {
  CodeWriter w(image.code);
  w.bytes({0xFF, 0x05});
  w.word(field(page, &image, &image.calls));
  w.bytes({0x68});
  w.word(ERROR_OPERATION_ABORTED);
  w.bytes({0xFF, 0x15});
  w.word(field(page, &image, &image.set_last_error));
  w.bytes({0x31, 0xC0, 0xC2, 0x14, 0x00});
}

template <typename T>
bool read_remote(HANDLE process, DWORD address, T& value) {
  SIZE_T got = 0;
  return ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(address)), &value, sizeof value,
                           &got) &&
         got == sizeof value;
}

// The address of the program's import entry for `function` of kernel32.dll
// (any case), 0 when it imports no such function.
inline DWORD import_entry(HANDLE process, DWORD base, const char* function) {
  IMAGE_DOS_HEADER dos;
  IMAGE_NT_HEADERS32 nt;
  if (!read_remote(process, base, dos) || !read_remote(process, base + dos.e_lfanew, nt)) return 0;
  const DWORD imports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (DWORD at = base + imports;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR descriptor;
    if (!read_remote(process, at, descriptor) || descriptor.Name == 0) return 0;
    char dll[16] = {};
    SIZE_T got = 0;
    ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(base + descriptor.Name)), dll,
                      sizeof dll - 1, &got);
    if (lstrcmpiA(dll, "kernel32.dll") != 0) continue;
    const DWORD names = descriptor.OriginalFirstThunk != 0 ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
    for (DWORD i = 0;; ++i) {
      DWORD name = 0;
      if (!read_remote(process, base + names + 4 * i, name) || name == 0) break;
      if ((name & IMAGE_ORDINAL_FLAG32) != 0) continue;
      char text[32] = {};
      ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<ULONG_PTR>(base + name + 2)), text,
                        sizeof text - 1, &got);
      if (std::strcmp(text, function) == 0) return base + descriptor.FirstThunk + 4 * i;
    }
  }
}

// Puts the stand-in in place in the stopped program at `base`; the address
// of its page in the program, 0 when it could not be put there.
inline DWORD install(HANDLE process, DWORD base, Stub stub, DWORD failures) {
  const char* function = stub == Stub::FailingEvent ? "CreateEventA" : "ReadFile";
  const DWORD entry = import_entry(process, base, function);
  if (entry == 0) return 0;
  void* remote = VirtualAllocEx(process, nullptr, sizeof(StubPage), MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
  if (remote == nullptr) return 0;
  const DWORD page = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(remote));
  StubPage image;
  std::memset(&image, 0xCC, sizeof image.code);
  image.calls = 0;
  image.failures = failures;
  image.set_last_error =
      static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetLastError")));
  if (!read_remote(process, entry, image.real_function)) return 0;
  if (stub == Stub::FailingEvent) write_failing_event(image, page);
  if (stub == Stub::AbortedRead) write_aborted_read(image, page);
  SIZE_T done = 0;
  DWORD old = 0;
  void* slot = reinterpret_cast<void*>(static_cast<ULONG_PTR>(entry));
  if (!WriteProcessMemory(process, remote, &image, sizeof image, &done) ||
      !VirtualProtectEx(process, slot, 4, PAGE_READWRITE, &old) ||
      !WriteProcessMemory(process, slot, &page, sizeof page, &done)) {
    return 0;
  }
  FlushInstructionCache(process, remote, sizeof image);
  return page;
}

// Runs the program, started for debugging, up to its entry point, puts the
// stand-in in place and lets it go on undebugged; the address of the
// stand-in's page, 0 when that failed (the program is then ended).
inline DWORD run_with_stub(const PROCESS_INFORMATION& process, Stub stub, DWORD failures) {
  DWORD base = 0;
  DWORD entry = 0;
  unsigned char first = 0;
  DWORD page = 0;
  for (DEBUG_EVENT event;;) {
    if (!WaitForDebugEvent(&event, 10000)) break;
    DWORD status = DBG_CONTINUE;
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
      if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
      base = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(event.u.CreateProcessInfo.lpBaseOfImage));
      entry = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(event.u.CreateProcessInfo.lpStartAddress));
      const unsigned char trap = 0xCC;
      SIZE_T done = 0;
      void* at = reinterpret_cast<void*>(static_cast<ULONG_PTR>(entry));
      if (!read_remote(process.hProcess, entry, first) || !WriteProcessMemory(process.hProcess, at, &trap, 1, &done)) {
        break;
      }
    } else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) {
      if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
    } else if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
      const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
      const DWORD address = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(record.ExceptionAddress));
      if (record.ExceptionCode == EXCEPTION_BREAKPOINT && address == entry) {
        SIZE_T done = 0;
        WriteProcessMemory(process.hProcess, record.ExceptionAddress, &first, 1, &done);
        FlushInstructionCache(process.hProcess, record.ExceptionAddress, 1);
        CONTEXT context;
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(process.hThread, &context);
        context.Eip = entry;
        SetThreadContext(process.hThread, &context);
        page = install(process.hProcess, base, stub, failures);
        DebugSetProcessKillOnExit(FALSE);
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
        DebugActiveProcessStop(process.dwProcessId);
        break;
      }
      if (record.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
    } else if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  if (page == 0) TerminateProcess(process.hProcess, 121);
  return page;
}

}  // namespace import_stubs
