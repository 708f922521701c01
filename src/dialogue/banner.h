// The banner of the dialogue: "KUZ 370" in asterisk block letters.
#pragma once

#include "dialogue/fixed_text.h"

inline constexpr int banner_row_count = 7;

// The banner's rows, top to bottom; the last carries the author's name.
extern const FixedText banner_rows[banner_row_count];
