#include "dialogue/banner.h"

// Five-column glyphs two blanks apart, five blanks between letters and
// digits; the digits stand six rows high, leaving the seventh for the name.
// One row to a line, as the banner shows:
// clang-format off
const FixedText banner_rows[banner_row_count] = {
    FixedText{"*   *  *   *  *****     *****  *****   ***"},
    FixedText{"*  *   *   *      *         *      *  *   *"},
    FixedText{"* *    *   *     *        ***     *   *  **"},
    FixedText{"**     *   *    *           *    *    * * *"},
    FixedText{"* *    *   *   *            *    *    **  *"},
    FixedText{"*  *   *   *  *         *****    *     ***"},
    FixedText{"*   *   ***   *****   Qorvek Dunlip"},
};
// clang-format on
