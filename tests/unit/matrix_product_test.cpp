// The product of two matrices, each element wrapping around modulo 2^32.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "dialogue/int_matrix_2x2.h"
#include "program_fixture.h"

namespace {

constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();

// Rows as written: {{(1,1), (1,2)}, {(2,1), (2,2)}}.
using Rows = std::int32_t[2][2];

IntMatrix2x2 matrix(const Rows& rows) {
  IntMatrix2x2 m{};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) m.at(i, j) = rows[i - 1][j - 1];
  }
  return m;
}

struct ProductCase {
  const char* name;
  Rows a;
  Rows b;
  Rows c;
};

const ProductCase product_cases[] = {
    {"small values", {{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}, {{19, 22}, {43, 50}}},
    {"product wraps", {{max, 0}, {0, 0}}, {{2, 0}, {0, 0}}, {{-2, 0}, {0, 0}}},
    {"65536 squared wraps to 0", {{65536, 0}, {0, 0}}, {{65536, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
    {"most negative times one", {{min, 0}, {0, 0}}, {{1, 0}, {0, 0}}, {{min, 0}, {0, 0}}},
    {"most negative times minus one", {{min, 0}, {0, 0}}, {{-1, 0}, {0, 0}}, {{min, 0}, {0, 0}}},
    {"sum wraps", {{max, max}, {0, 0}}, {{1, 0}, {1, 0}}, {{-2, 0}, {0, 0}}},
    {"every element", {{max, -3}, {min, 7}}, {{2, 5}, {-1, 1}}, {{1, max - 7}, {-7, min + 7}}},
};

using MatrixProductTest = ProgramTest;

TEST_F(MatrixProductTest, WrapAroundProducts) {
  for (const ProductCase& c : product_cases) {
    SCOPED_TRACE(c.name);
    IntMatrix2x2 product = matrix_product(matrix(c.a), matrix(c.b));
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) {
        SCOPED_TRACE(testing::Message() << "element (" << i << "," << j << ")");
        EXPECT_EQ(product.at(i, j), c.c[i - 1][j - 1]);
      }
    }
  }
  EXPECT_TRUE(fake::state().live_blocks.empty());
}

// Each element has a place of its own: setting one leaves the others as they were.
TEST(IntMatrix2x2Test, EachElementHasAPlaceOfItsOwn) {
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      SCOPED_TRACE(testing::Message() << "element (" << i << "," << j << ")");
      IntMatrix2x2 m = matrix({{11, 12}, {21, 22}});
      m.at(i, j) = -1;
      for (int k = 1; k <= 2; ++k) {
        for (int l = 1; l <= 2; ++l) EXPECT_EQ(m.at(k, l), k == i && l == j ? -1 : 10 * k + l);
      }
    }
  }
}

}  // namespace
