// Parameterized test cases named by their `name` member: in the test's name
// and in gtest's messages.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace matris_test {

template <typename Case>
concept NamedCase = requires(const Case& c) {
  std::string(c.name);
};

// The test name of a case: INSTANTIATE_TEST_SUITE_P(..., case_name).
struct CaseName {
  template <NamedCase Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};
inline constexpr CaseName case_name;

// How gtest shows a case; found when a test file declares
// `using matris_test::PrintTo;` in the namespace of its cases.
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace matris_test
