// Standard input at a terminal, delivered as a console in line mode delivers
// it: one typed line per request, ending in CR LF, the rest of a line longer
// than the request kept for the next requests, and nothing of a later line
// taken from the terminal.
#pragma once

#include <cstdint>

namespace platform::posix {

// Start-up, once, for standard input that is a usable character device:
// whether it is a terminal, and if so how its line discipline is set
// (whether it edits lines, whether a read may return without a byte), kept
// for read_terminal, which starts with no line held. The mode is never
// changed; read_terminal asks it again where a line begins at the terminal.
bool learn_terminal_input();

// One read request of at most `capacity` (> 0) bytes at the terminal: the
// bytes of the current line not yet delivered, taking the next line first
// when none are left. The next line comes from what an earlier read brought
// beyond its line, else from the terminal, read by the rules of the mode it
// is in when the line begins there (asked then, once; once more after a
// canonical read that brought no one ended line), so that another program
// may switch the mode either way between lines. Returns the bytes
// delivered, 0 at the end of the input (the end-of-file key on an empty
// line), -1 on failure, also when the terminal hung up or failed in the
// middle of a line that was never ended: that line is lost, as a terminal
// that edits lines loses it.
std::int32_t read_terminal(std::uint8_t* buffer, std::int32_t capacity);

}  // namespace platform::posix
