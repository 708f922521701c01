// The fixed texts of the dialogue.
#pragma once

#include "dialogue/fixed_text.h"

inline constexpr FixedText first_matrix_heading{"Ilk matrisin degerlerini giriniz:"};
inline constexpr FixedText row_text{".Satir, "};
inline constexpr FixedText column_text{".Sutun degerini giriniz:"};
inline constexpr FixedText second_matrix_heading{"Ikinci matrisin degerlerini giriniz:"};
inline constexpr FixedText product_heading{"Carpim Matrisi="};
inline constexpr FixedText row_start{"["};
inline constexpr FixedText row_end{"]"};
inline constexpr FixedText pause_message{"Programi sonlandirmak icin enter a basiniz."};
