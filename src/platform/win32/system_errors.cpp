#include "platform/win32/system_errors.h"

namespace platform::win32 {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which the mingw-w64 headers do not name.
constexpr DWORD error_disk_quota_exceeded = 1295;

}  // namespace

WriteFailure write_failure_of(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case error_disk_quota_exceeded: return WriteFailure::DiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return WriteFailure::AccessDenied;
    case ERROR_LOCK_VIOLATION: return WriteFailure::LockViolation;
    default: return WriteFailure::Other;
  }
}

SpawnFailure spawn_failure_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return SpawnFailure::NotFound;
    case ERROR_ACCESS_DENIED: return SpawnFailure::AccessDenied;
    default: return SpawnFailure::Other;
  }
}

}  // namespace platform::win32
