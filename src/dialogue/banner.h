// The banner of the dialogue: "KUZ 370" in asterisk block letters.
#pragma once

#include <cstdint>

struct BannerRow {
  const char* text;
  std::int32_t length;
};

inline constexpr int banner_row_count = 7;

// The banner's rows, top to bottom; the last carries the author's name.
extern const BannerRow banner_rows[banner_row_count];
