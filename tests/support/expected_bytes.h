// The bytes the program writes, as the tests expect them: the run-time
// reports from one table of numbers and messages, the pieces of the
// dialogue's transcript, and the inputs they answer (the reference dialogue
// and the probe of element (1,1)). The messages are written here once, apart
// from the program's own table, so that a changed text fails the tests that
// show it.
#pragma once

#include <string>
#include <vector>

namespace matris_test {

// The statement a report names.
enum class Kind { Read, Write, None };

struct ErrorText {
  int number;
  const char* message;
};

// Every run-time error, in increasing order of its number.
inline constexpr ErrorText kErrorTexts[] = {
    {6100, "INTEGER overflow on input"},
    {6101, "invalid INTEGER"},
    {6302, "multiple radix specifiers"},
    {6303, "illegal radix specifier"},
    {6407, "terminal buffer overflow"},
    {6421, "file read-only or locked against writing"},
    {6422, "no space left on device"},
    {6500, "file not open for reading or file locked"},
    {6501, "end of file encountered"},
    {6502, "positive integer expected in repeat field"},
    {6503, "multiple repeat field"},
    {6504, "invalid number in input"},
    {6700, "heap space limit exceeded"},
    {6717, "out of memory"},
    {6763, "cannot allocate array temporary - out of memory"},
};

// True when `number` is in the table.
bool is_error_number(int number);

// The message of error `number`; throws std::out_of_range for a number not
// in the table.
std::string message(int number);

// The report of error `number` at a statement of `kind` on the console unit;
// throws std::out_of_range for a number not in the table.
std::string report(int number, Kind kind);

// The report of error `number` at an input statement (READ(CON)).
inline std::string read_error(int number) { return report(number, Kind::Read); }

// The report of error `number` at an output statement (WRITE(CON)); the
// pause's reply is read by one.
inline std::string write_error(int number) { return report(number, Kind::Write); }

// The prompt for element (i, j), without a line end.
std::string prompt(int i, int j);

// The pause's message, without its line end.
inline const std::string kPauseText = "Programi sonlandirmak icin enter a basiniz.";

// A product row: "[", the first value in 11 columns, the second in 12, "]".
std::string product_row(long long first, long long second);

// The headings above each matrix's prompts and above the product.
inline const std::string kFirstMatrixHeading = "Ilk matrisin degerlerini giriniz:";
inline const std::string kSecondMatrixHeading = "Ikinci matrisin degerlerini giriniz:";
inline const std::string kProductTitle = "Carpim Matrisi=";

// The banner's rows, each a record of its own.
// clang-format off
inline const std::vector<std::string> kBannerRows = {
    "*   *  *   *  *****     *****  *****   ***",
    "*  *   *   *      *         *      *  *   *",
    "* *    *   *     *        ***     *   *  **",
    "**     *   *    *           *    *    * * *",
    "* *    *   *   *            *    *    **  *",
    "*  *   *   *  *         *****    *     ***",
    "*   *   ***   *****   Qorvek Dunlip",
};
// clang-format on

// The transcript in pieces. A record's line break goes out before its text,
// so each piece starts where the previous record's text ended.

// Through the prompt for element (1,1) of the first matrix, line still open.
inline const std::string kUpToFirstPrompt = [] {
  std::string text;
  for (const std::string& row : kBannerRows) text += row + "\r\n";
  return text + "\r\n" + kFirstMatrixHeading + "\r\n" + prompt(1, 1);
}();

// The other three prompts of a matrix, each on the line after the previous one.
inline const std::string kRestOfMatrixPrompts = "\r\n" + prompt(1, 2) + "\r\n" + prompt(2, 1) + "\r\n" + prompt(2, 2);

inline const std::string kSecondMatrixPrompts =
    "\r\n\r\n" + kSecondMatrixHeading + "\r\n" + prompt(1, 1) + kRestOfMatrixPrompts;

// From the end of the last prompt through the product heading.
inline const std::string kProductHeading = "\r\n\r\n" + kProductTitle;

// After the second product row: the pause ends the line and writes its message.
inline const std::string kPauseMessage = "\r\n" + kPauseText + "\r\n";

// The final line end owed by termination.
inline const std::string kFinalLineEnd = "\r\n";

// Everything up to and including the product heading.
inline const std::string kUpToProduct =
    kUpToFirstPrompt + kRestOfMatrixPrompts + kSecondMatrixPrompts + kProductHeading;

// The whole output of a run, given the two product rows as they show.
inline std::string transcript_with_rows(const std::string& row1, const std::string& row2) {
  return kUpToProduct + "\r\n" + row1 + "\r\n" + row2 + kPauseMessage + kFinalLineEnd;
}

// The rows of the product of the reference input.
inline const std::string kReferenceRow1 = product_row(19, 22);
inline const std::string kReferenceRow2 = product_row(43, 50);

// The dialogue of 1, 2, 3, 4 and 5, 6, 7, 8 ending normally.
inline const std::string kFullDialogue = transcript_with_rows(kReferenceRow1, kReferenceRow2);

// Up to the pause message, before the final line end.
inline const std::string kFullDialogueBeforeEnd =
    kUpToProduct + "\r\n" + kReferenceRow1 + "\r\n" + kReferenceRow2 + kPauseMessage;

inline const std::string kZeroRow = product_row(0, 0);

// Lines joined with the Enter key (LF) after each.
inline std::string typed(const std::vector<std::string>& each_line) {
  std::string all;
  for (const std::string& line : each_line) all += line + "\n";
  return all;
}

// The eight elements of the reference dialogue, one per line.
inline const std::vector<std::string> kElementLines = {"1", "2", "3", "4", "5", "6", "7", "8"};

// The reference input as a stream: the eight element lines and an empty
// reply, each ended by LF.
inline const std::string kReferenceInput = typed(kElementLines) + "\n";

// The probe of element (1,1): the other elements are A(1,2)=2, A(2,1)=3,
// A(2,2)=4 and B the identity, so the first product row shows A(1,1) and 2,
// and the second row 3 and 4.
inline const std::vector<std::string> kElementsAfterFirst = {"2", "3", "4", "1", "0", "0", "1"};

// Those elements as a stream, each ended by LF, and the empty reply that ends
// the run.
inline const std::string kInputAfterFirstElement = typed(kElementsAfterFirst) + "\n";

// The probe's first product row when A(1,1) is `value`.
inline std::string probe_first_row(long long value) { return product_row(value, 2); }

inline const std::string kProbeSecondRow = product_row(3, 4);

// The whole output of a probe run in which A(1,1) receives `value`.
inline std::string probe_transcript(long long value) {
  return transcript_with_rows(probe_first_row(value), kProbeSecondRow);
}

}  // namespace matris_test
