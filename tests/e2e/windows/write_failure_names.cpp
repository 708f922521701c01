// Writes the name of the write failure that the Win32 back end makes of the
// system error given as the only argument. It is built with the back end's
// own source of the mapping, so the mapping shown is the one matris.exe uses.
#include <cstring>

#include "platform/win32/system_errors.h"

namespace {

const char* name_of(platform::WriteFailure failure) {
  switch (failure) {
    case platform::WriteFailure::None: return "None";
    case platform::WriteFailure::DiskFull: return "DiskFull";
    case platform::WriteFailure::AccessDenied: return "AccessDenied";
    case platform::WriteFailure::LockViolation: return "LockViolation";
    case platform::WriteFailure::Other: return "Other";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DWORD code = 0;
  for (const char* c = argv[1]; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 2;
    code = code * 10 + static_cast<DWORD>(*c - '0');
  }
  const char* name = name_of(platform::win32::write_failure_of(code));
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(std::strlen(name));
  return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), name, size, &written, nullptr) && written == size ? 0 : 2;
}
