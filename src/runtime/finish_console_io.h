// The console I/O layer's exit step.
#pragma once

// Ends the open output line with CR LF and releases the console units. Runs
// at most once.
void finish_console_io();
