// A 2x2 matrix of 32-bit integers, and its product.
#pragma once

#include <cstdint>

#include "runtime/run_error_code.h"

// Elements (i, j) for i and j from 1 to 2, held column by column.
struct IntMatrix2x2 {
  std::int32_t elements[4];

  std::int32_t& at(int i, int j) { return elements[(j - 1) * 2 + (i - 1)]; }
  std::int32_t at(int i, int j) const { return elements[(j - 1) * 2 + (i - 1)]; }
};

// Storage for one matrix, all elements zero; reports `failure` with no
// statement named when it cannot be obtained.
IntMatrix2x2* obtain_matrix(RunErrorCode failure);
void release_matrix(IntMatrix2x2* matrix);

// The product A x B, each element wrapping around modulo 2^32.
IntMatrix2x2 matrix_product(const IntMatrix2x2& a, const IntMatrix2x2& b);
