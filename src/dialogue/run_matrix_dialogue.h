// The matrix dialogue: the program's own flow.
#pragma once

#include <cstdint>

// Shows the banner, reads two matrices, prints their product and pauses.
// Returns 0.
std::int32_t run_matrix_dialogue();
