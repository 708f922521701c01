// Standard input at a terminal, delivered as a console in line mode delivers
// it: one typed line per request, ending in CR LF, the rest of a line longer
// than the request kept for the next requests, and nothing of a later line
// taken from the terminal.
#pragma once

#include <cstdint>

namespace platform::posix {

// Start-up: asks once whether standard input, a usable character device, is
// a terminal, and how its line discipline is set (whether it edits lines,
// whether a read may return without a byte). The mode is never changed and
// never asked again.
void classify_terminal_input();

// Start-up: standard input is no usable character device, so no terminal.
void note_no_terminal_input();

// Whether standard input is a terminal; classified on first use when start-up
// has not done it.
bool stdin_is_terminal();

// One read request of at most `capacity` (> 0) bytes at the terminal: the
// bytes of the current line not yet delivered, taking the next line from the
// terminal first when none are left. Returns the bytes delivered, 0 at the
// end of the input (the end-of-file key on an empty line), -1 on failure.
std::int32_t read_terminal(std::uint8_t* buffer, std::int32_t capacity);

}  // namespace platform::posix
