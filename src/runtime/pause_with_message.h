// The closing pause with its command escape.
#pragma once

#include <cstdint>

// Ends the open line, shows `message` on a line of its own, reads one reply
// line and runs a reply of two or more significant characters as a command.
void pause_with_message(std::int32_t length, const char* message);
