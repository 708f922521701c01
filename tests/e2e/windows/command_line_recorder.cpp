// Stands in for a command interpreter on Windows: records the command line it
// was started with, exactly as GetCommandLineA gives it, and the file it was
// started from, into the file named by MATRIS_E2E_RECORD. Each field ends with
// a zero byte. With MATRIS_E2E_RECORDER_READ set, it then makes one read
// request of its standard input and records the bytes it gets as a third
// field: at a console, the next line typed, through its CR LF. With
// MATRIS_E2E_RECORDER_HANDLES set, it records what its standard input,
// output and error handles are as a further field: three words, each
// "none" (no handle), "console", "char" (another character device), "disk",
// "pipe" or "unknown", separated by blanks. Exits with
// MATRIS_E2E_RECORDER_EXIT (default 0).
#include <windows.h>

namespace {

// The variable's value, or an empty string when it is unset or too long.
void variable(const char* name, char* value, DWORD capacity) {
  DWORD n = GetEnvironmentVariableA(name, value, capacity);
  if (n == 0 || n >= capacity) value[0] = '\0';
}

bool write_field(HANDLE file, const char* text) {
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(lstrlenA(text)) + 1;
  return WriteFile(file, text, size, &written, nullptr) && written == size;
}

// One read request of standard input, ended by a zero byte; a failed read
// gives an empty text.
void read_standard_input(char* text, DWORD capacity) {
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), text, capacity - 1, &got, nullptr)) got = 0;
  text[got] = '\0';
}

// What the standard handle `id` is, as one word.
const char* handle_kind(DWORD id) {
  HANDLE handle = GetStdHandle(id);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return "none";
  DWORD mode = 0;
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return GetConsoleMode(handle, &mode) ? "console" : "char";
    case FILE_TYPE_DISK: return "disk";
    case FILE_TYPE_PIPE: return "pipe";
    default: return "unknown";
  }
}

}  // namespace

int main() {
  char path[MAX_PATH + 1];
  variable("MATRIS_E2E_RECORD", path, sizeof path);
  if (path[0] == '\0') return 2;
  char module[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
  if (n == 0 || n >= sizeof module) return 2;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  bool ok = write_field(file, GetCommandLineA()) && write_field(file, module);
  char reads[8];
  variable("MATRIS_E2E_RECORDER_READ", reads, sizeof reads);
  if (ok && reads[0] != '\0') {
    char line[512];
    read_standard_input(line, sizeof line);
    ok = write_field(file, line);
  }
  char handles[8];
  variable("MATRIS_E2E_RECORDER_HANDLES", handles, sizeof handles);
  if (ok && handles[0] != '\0') {
    char kinds[32];
    wsprintfA(kinds, "%s %s %s", handle_kind(STD_INPUT_HANDLE), handle_kind(STD_OUTPUT_HANDLE),
              handle_kind(STD_ERROR_HANDLE));
    ok = write_field(file, kinds);
  }
  CloseHandle(file);
  if (!ok) return 2;

  char code[16];
  variable("MATRIS_E2E_RECORDER_EXIT", code, sizeof code);
  int status = 0;
  for (const char* c = code; *c >= '0' && *c <= '9'; ++c) status = status * 10 + (*c - '0');
  return status;
}
