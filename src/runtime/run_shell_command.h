// Running a command through the system's command interpreter.
#pragma once

#include "platform/platform.h"

// Runs `command_text` through the interpreter that COMSPEC names, or else the
// default one, and waits for it to end.
platform::SpawnResult run_shell_command(const char* command_text);

// Starts the program `path` (made relative to the current directory when it
// holds no path separator, extensions tried when its name has no dot) with
// `arguments` and waits for it.
platform::SpawnResult spawn_and_wait(const char* path, const platform::CommandArguments& arguments);

// spawn_and_wait on `name` in the current directory, then in each directory
// of PATH, as long as the program is not found. A name that is already a
// path is not searched.
platform::SpawnResult search_path_and_spawn(const char* name, const platform::CommandArguments& arguments);
