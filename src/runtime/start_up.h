// The life of the process around the dialogue.
#pragma once

#include <cstdint>

// Prepares the process and the console units, runs `dialogue` and ends the
// process with the status it returns.
[[noreturn]] void start_up(std::int32_t (*dialogue)());
