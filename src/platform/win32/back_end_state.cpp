#include "platform/win32/back_end_state.h"

#include <cstddef>

#include "platform/win32/os_calls.h"

namespace platform::win32 {
namespace {

FilePosition file_positions[3];
std::size_t positions_taken = 0;

}  // namespace

// A file whose identity cannot be had gets a position of its own: its
// identity then stays zero, which no file on a volume has.
FilePosition* position_of_file(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!os::get_file_information(handle, &info)) info = {};
  const FilePosition identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, 0};
  const bool known = identity.index_high != 0 || identity.index_low != 0;
  for (std::size_t i = 0; known && i < positions_taken; ++i) {
    FilePosition& taken = file_positions[i];
    if (taken.volume == identity.volume && taken.index_high == identity.index_high &&
        taken.index_low == identity.index_low) {
      return &taken;
    }
  }
  FilePosition& fresh = file_positions[positions_taken++];
  fresh = identity;
  ULONGLONG here = 0;
  if (os::get_file_pointer(handle, &here)) fresh.offset = here;
  return &fresh;
}

}  // namespace platform::win32
