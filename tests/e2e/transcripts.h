// The exact bytes the dialogue writes on standard output, as pieces that the
// tests join. A record's line break goes out before its text, so each piece
// below starts where the previous record's text ended.
#pragma once

#include <string>

namespace matris_e2e {

// Through the prompt for element (1,1) of the first matrix, line still open.
inline const std::string kUpToFirstPrompt =
    "*   *  *   *  *****     *****  *****   ***\r\n"
    "*  *   *   *      *         *      *  *   *\r\n"
    "* *    *   *     *        ***     *   *  **\r\n"
    "**     *   *    *           *    *    * * *\r\n"
    "* *    *   *   *            *    *    **  *\r\n"
    "*  *   *   *  *         *****    *     ***\r\n"
    "*   *   ***   *****   Qorvek Dunlip\r\n"
    "\r\n"
    "Ilk matrisin degerlerini giriniz:\r\n"
    "          1.Satir,           1.Sutun degerini giriniz:";

// The other three prompts of a matrix, each on the line after the previous one.
inline const std::string kRestOfMatrixPrompts =
    "\r\n"
    "          1.Satir,           2.Sutun degerini giriniz:\r\n"
    "          2.Satir,           1.Sutun degerini giriniz:\r\n"
    "          2.Satir,           2.Sutun degerini giriniz:";

inline const std::string kSecondMatrixPrompts =
    "\r\n"
    "\r\n"
    "Ikinci matrisin degerlerini giriniz:\r\n"
    "          1.Satir,           1.Sutun degerini giriniz:\r\n"
    "          1.Satir,           2.Sutun degerini giriniz:\r\n"
    "          2.Satir,           1.Sutun degerini giriniz:\r\n"
    "          2.Satir,           2.Sutun degerini giriniz:";

// From the end of the last prompt through the product heading.
inline const std::string kProductHeading =
    "\r\n"
    "\r\n"
    "Carpim Matrisi=";

// After the second product row: the pause ends the line and writes its message.
inline const std::string kPauseMessage =
    "\r\n"
    "Programi sonlandirmak icin enter a basiniz.\r\n";

// The final line end owed by termination.
inline const std::string kFinalLineEnd = "\r\n";

// Everything up to and including the product heading.
inline const std::string kUpToProduct =
    kUpToFirstPrompt + kRestOfMatrixPrompts + kSecondMatrixPrompts + kProductHeading;

// The whole output of a run, given the two product rows as they show.
inline std::string transcript_with_rows(const std::string& row1, const std::string& row2) {
  return kUpToProduct + "\r\n" + row1 + "\r\n" + row2 + kPauseMessage + kFinalLineEnd;
}

// The dialogue of 1, 2, 3, 4 and 5, 6, 7, 8 ending normally.
inline const std::string kFullDialogue = transcript_with_rows("[         19          22]", "[         43          50]");

// Up to the pause message, before the final line end.
inline const std::string kFullDialogueBeforeEnd =
    kUpToProduct + "\r\n[         19          22]\r\n[         43          50]" + kPauseMessage;

inline const std::string kZeroRow = "[          0           0]";

}  // namespace matris_e2e
