#include "platform/win32/back_end_state.h"

#include <cstddef>

#include "platform/win32/os_calls.h"

namespace platform::win32 {
namespace {

FilePosition file_positions[3];
std::size_t positions_taken = 0;
// CompareObjectHandles, once looked up; null where the system has none.
bool comparison_looked_up = false;
os::ObjectComparison comparison = nullptr;

os::ObjectComparison object_comparison() {
  if (!comparison_looked_up) {
    comparison_looked_up = true;
    comparison = os::find_object_comparison();
  }
  return comparison;
}

// Whether `handle`, of the file `identity`, goes by the position `taken`.
bool goes_by(const FilePosition& taken, HANDLE handle, const FilePosition& identity) {
  const os::ObjectComparison compare = object_comparison();
  if (compare != nullptr) return compare(taken.handle, handle) != FALSE;
  const bool known = identity.index_high != 0 || identity.index_low != 0;
  return known && taken.volume == identity.volume && taken.index_high == identity.index_high &&
         taken.index_low == identity.index_low;
}

}  // namespace

// A file whose identity cannot be had gets a position of its own: its
// identity then stays zero, which no file on a volume has.
FilePosition* position_of_file(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!os::get_file_information(handle, &info)) info = {};
  const FilePosition identity = {handle, info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, 0};
  for (std::size_t i = 0; i < positions_taken; ++i) {
    if (goes_by(file_positions[i], handle, identity)) return &file_positions[i];
  }
  FilePosition& fresh = file_positions[positions_taken++];
  fresh = identity;
  ULONGLONG here = 0;
  if (os::get_file_pointer(handle, &here)) fresh.offset = here;
  return &fresh;
}

}  // namespace platform::win32
