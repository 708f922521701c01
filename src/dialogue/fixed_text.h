// The fixed texts of the dialogue, each made from a string literal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fixed_text_detail {

// Not usable in a constant expression: a FixedText made from an array that
// does not end in a zero, which no string literal does, fails to compile.
inline void not_a_string_literal() {}

}  // namespace fixed_text_detail

// A text and its length, the length counted by the compiler from the
// literal, without its terminating zero.
struct FixedText {
  template <std::size_t N>
  consteval explicit FixedText(const char (&literal)[N]) noexcept
      : text(literal), length(static_cast<std::int32_t>(N - 1)) {
    if (literal[N - 1] != '\0') fixed_text_detail::not_a_string_literal();
  }

  const char* text;
  std::int32_t length;
};
