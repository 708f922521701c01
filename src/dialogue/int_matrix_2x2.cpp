#include "dialogue/int_matrix_2x2.h"

#include <new>

#include "runtime/report_run_error.h"

IntMatrix2x2* obtain_matrix(RunErrorCode failure) {
  return new (obtain_storage(sizeof(IntMatrix2x2), failure)) IntMatrix2x2{};
}

void release_matrix(IntMatrix2x2* matrix) { release_storage(matrix); }

namespace {

// Signed overflow is undefined in C++: the arithmetic is done on unsigned
// 32-bit patterns, which wrap as the product must.
std::uint32_t as_unsigned(std::int32_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

IntMatrix2x2 matrix_product(const IntMatrix2x2& a, const IntMatrix2x2& b) {
  IntMatrix2x2* product = obtain_matrix(RunErrorCode::ArrayTemporaryOutOfMemory);
  for (int j = 1; j <= 2; ++j) {
    for (int i = 1; i <= 2; ++i) {
      std::uint32_t sum =
          as_unsigned(a.at(i, 1)) * as_unsigned(b.at(1, j)) + as_unsigned(a.at(i, 2)) * as_unsigned(b.at(2, j));
      product->at(i, j) = static_cast<std::int32_t>(sum);
    }
  }
  IntMatrix2x2 result = *product;
  release_matrix(product);
  return result;
}
