// The fixed texts of the dialogue, each with its exact length.
#pragma once

#include <cstdint>

struct DialogueText {
  const char* text;
  std::int32_t length;
};

inline constexpr DialogueText first_matrix_heading = {"Ilk matrisin degerlerini giriniz:", 33};
inline constexpr DialogueText row_text = {".Satir, ", 8};
inline constexpr DialogueText column_text = {".Sutun degerini giriniz:", 24};
inline constexpr DialogueText second_matrix_heading = {"Ikinci matrisin degerlerini giriniz:", 36};
inline constexpr DialogueText product_heading = {"Carpim Matrisi=", 15};
inline constexpr DialogueText row_start = {"[", 1};
inline constexpr DialogueText row_end = {"]", 1};
inline constexpr DialogueText pause_message = {"Programi sonlandirmak icin enter a basiniz.", 43};
