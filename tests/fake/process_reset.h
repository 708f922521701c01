// Puts the program's process-wide state back to what it is before start-up,
// so that one test process can run the program many times.
#pragma once

void reset_process_state();
