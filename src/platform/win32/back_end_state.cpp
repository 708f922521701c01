#include "platform/win32/back_end_state.h"

#include "platform/win32/transfer_routines.h"

#include <cstddef>

namespace platform::win32 {
namespace {

// A handle that was never classified is used as one that cannot be told:
// with no system handle, every call on it fails.
HandleState handle_states[3] = {{nullptr, &device_routine}, {nullptr, &device_routine}, {nullptr, &device_routine}};
FilePosition file_positions[3];
std::size_t positions_taken = 0;
bool comparison_looked_up = false;
ObjectComparison comparison = nullptr;
HANDLE event = nullptr;

}  // namespace

HandleState& handle_state(StdHandle handle) { return handle_states[static_cast<std::size_t>(handle)]; }

ObjectComparison object_comparison() {
  if (!comparison_looked_up) {
    comparison_looked_up = true;
    const HMODULE kernelbase = GetModuleHandleA("kernelbase.dll");
    const FARPROC found = kernelbase != nullptr ? GetProcAddress(kernelbase, "CompareObjectHandles") : nullptr;
    // A function's address goes through the type that stands for any.
    comparison = reinterpret_cast<ObjectComparison>(reinterpret_cast<void (*)()>(found));
  }
  return comparison;
}

namespace {

// Whether `system`, of the file `identity`, goes by the position `taken`.
bool goes_by(const FilePosition& taken, HANDLE system, const FilePosition& identity) {
  const ObjectComparison compare = object_comparison();
  if (compare != nullptr) return compare(taken.system, system) != FALSE;
  const bool known = identity.index_high != 0 || identity.index_low != 0;
  return known && taken.volume == identity.volume && taken.index_high == identity.index_high &&
         taken.index_low == identity.index_low;
}

}  // namespace

// A file whose identity cannot be had gets a position of its own: its
// identity then stays zero, which no file on a volume has.
FilePosition* position_of_file(HANDLE system) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(system, &info)) info = {};
  const FilePosition identity = {system, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, 0};
  for (std::size_t i = 0; i < positions_taken; ++i) {
    if (goes_by(file_positions[i], system, identity)) return &file_positions[i];
  }
  FilePosition& fresh = file_positions[positions_taken++];
  fresh = identity;
  LARGE_INTEGER here;
  LARGE_INTEGER none;
  none.QuadPart = 0;
  if (SetFilePointerEx(system, none, &here, FILE_CURRENT)) fresh.offset = static_cast<ULONGLONG>(here.QuadPart);
  return &fresh;
}

HANDLE transfer_event() {
  if (event == nullptr) event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

}  // namespace platform::win32
