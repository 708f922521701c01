// Reading one matrix from the user.
#pragma once

#include "dialogue/int_matrix_2x2.h"

// Prompts for and reads the four elements, row by row, into new storage,
// which the caller releases. Reports 6717 when it cannot be obtained.
IntMatrix2x2* read_matrix();
