// The life of the process around the dialogue.
#pragma once

// Prepares the process and the console units, runs the dialogue and ends the
// process with its status.
[[noreturn]] void start_up();
