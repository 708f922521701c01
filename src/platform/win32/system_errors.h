// Win32 back end: what the program makes of the system errors of a failed
// write and of a program that could not be started.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"

namespace platform::win32 {

// A full disk or quota is DiskFull, a refusal for access or write
// protection AccessDenied, a lock violation LockViolation, anything else
// Other.
WriteFailure write_failure_of(DWORD error);

// A name that finds no file is NotFound, a refusal AccessDenied.
SpawnFailure spawn_failure_of(DWORD error);

}  // namespace platform::win32
