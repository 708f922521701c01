#include "dialogue/banner.h"

namespace {

constexpr BannerRow row(const char* text, std::int32_t length) noexcept { return {text, length}; }

}  // namespace

// Five-column glyphs two blanks apart, five blanks between letters and
// digits; the digits stand six rows high, leaving the seventh for the name.
#define BANNER_ROW(text) row(text, sizeof(text) - 1)
const BannerRow banner_rows[banner_row_count] = {
    BANNER_ROW("*   *  *   *  *****     *****  *****   ***"),
    BANNER_ROW("*  *   *   *      *         *      *  *   *"),
    BANNER_ROW("* *    *   *     *        ***     *   *  **"),
    BANNER_ROW("**     *   *    *           *    *    * * *"),
    BANNER_ROW("* *    *   *   *            *    *    **  *"),
    BANNER_ROW("*  *   *   *  *         *****    *     ***"),
    BANNER_ROW("*   *   ***   *****   Qorvek Dunlip"),
};
#undef BANNER_ROW
