// Every run-time error that input or the standard handles can provoke: the
// exact report on standard error, what standard output holds at the end
// (including the line end that termination still owes an open line), and
// exit status 1.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_runner.h"
#include "transcripts.h"

namespace matris_e2e {
namespace {

// On the shared console unit the input statement has already ended the
// prompt's line with CR LF. An error met before the element's record is
// finished leaves that line open, so termination adds one more CR LF; once the
// record is finished (the value ran up to the line end) nothing more follows.
const std::string kRecordFinished = kUpToFirstPrompt + "\r\n";
const std::string kRecordNotFinished = kUpToFirstPrompt + "\r\n\r\n";
// A separate output unit keeps the prompt's line open until termination.
const std::string kPromptLineEnded = kUpToFirstPrompt + "\r\n";

const char* const k6100 = "\r\nrun-time error F6100: READ(CON)\r\n- INTEGER overflow on input\r\n";
const char* const k6101 = "\r\nrun-time error F6101: READ(CON)\r\n- invalid INTEGER\r\n";
const char* const k6302 = "\r\nrun-time error F6302: READ(CON)\r\n- multiple radix specifiers\r\n";
const char* const k6303 = "\r\nrun-time error F6303: READ(CON)\r\n- illegal radix specifier\r\n";
const char* const k6407 = "\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n";
const char* const k6421 = "\r\nrun-time error F6421: WRITE(CON)\r\n- file read-only or locked against writing\r\n";
const char* const k6422 = "\r\nrun-time error F6422: WRITE(CON)\r\n- no space left on device\r\n";
const char* const k6500 = "\r\nrun-time error F6500: READ(CON)\r\n- file not open for reading or file locked\r\n";
const char* const k6501 = "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n";
const char* const k6501Write = "\r\nrun-time error F6501: WRITE(CON)\r\n- end of file encountered\r\n";
const char* const k6502 = "\r\nrun-time error F6502: READ(CON)\r\n- positive integer expected in repeat field\r\n";
const char* const k6503 = "\r\nrun-time error F6503: READ(CON)\r\n- multiple repeat field\r\n";
const char* const k6504 = "\r\nrun-time error F6504: READ(CON)\r\n- invalid number in input\r\n";

struct ErrorCase {
  const char* name;
  StdinKind in;
  StdoutKind out;
  std::string input;                     // raw bytes: typed keys, or the file or pipe contents
  std::optional<std::string> out_bytes;  // nullopt where standard output cannot be read back
  std::string err_bytes;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class RunError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunError, ReportsAndEndsWithStatusOne) {
  const ErrorCase& c = GetParam();
  RunRequest req;
  req.in = c.in;
  req.out = c.out;
  req.input = input_of(c.input);
  RunResult r = run_matris(req);
  expect_exit(r, 1);
  EXPECT_EQ(r.err, c.err_bytes);
  if (c.out_bytes) {
    EXPECT_EQ(r.out, *c.out_bytes);
  }
  EXPECT_EQ(r.stdin_terminal, "");
}

const StdinKind T = StdinKind::Terminal;

INSTANTIATE_TEST_SUITE_P(
    Console, RunError,
    ::testing::Values(
        ErrorCase{"Overflow", T, StdoutKind::Terminal, "2147483648\n", kRecordFinished, k6100},
        ErrorCase{"OverflowWithLeadingZero", T, StdoutKind::Terminal, "-02147483648\n", kRecordFinished, k6100},
        ErrorCase{"OverflowThirtyThreeBinaryOnes", T, StdoutKind::Terminal, "2#" + std::string(33, '1') + "\n",
                  kRecordFinished, k6100},
        ErrorCase{"OverflowHexNineDigits", T, StdoutKind::Terminal, "16#100000000\n", kRecordFinished, k6100},
        ErrorCase{"InvalidLetters", T, StdoutKind::Terminal, "abc\n", kRecordFinished, k6101},
        ErrorCase{"InvalidEndedByBlank", T, StdoutKind::Terminal, "abc 5\n", kRecordNotFinished, k6101},
        ErrorCase{"InvalidPoint", T, StdoutKind::Terminal, "1.5\n", kRecordFinished, k6101},
        ErrorCase{"InvalidSecondSign", T, StdoutKind::Terminal, "5-3\n", kRecordFinished, k6101},
        ErrorCase{"InvalidRadixDigit", T, StdoutKind::Terminal, "16#G\n", kRecordFinished, k6101},
        ErrorCase{"InvalidRepeatCount", T, StdoutKind::Terminal, "x*5\n", kRecordNotFinished, k6101},
        ErrorCase{"StrayClosingParenthesis", T, StdoutKind::Terminal, "12)\n", kRecordFinished, k6101},
        ErrorCase{"SecondRadixMark", T, StdoutKind::Terminal, "16#1#2\n", kRecordFinished, k6302},
        ErrorCase{"RadixOne", T, StdoutKind::Terminal, "1#0\n", kRecordFinished, k6303},
        ErrorCase{"RadixThirtySeven", T, StdoutKind::Terminal, "37#1\n", kRecordFinished, k6303},
        ErrorCase{"LineOf131Characters", T, StdoutKind::Terminal, std::string(126, ' ') + "12345\n", kRecordNotFinished,
                  k6407},
        ErrorCase{"CtrlDAtElement", T, StdoutKind::Terminal, "\x04", kRecordNotFinished, k6501},
        ErrorCase{"CtrlZEnterAtElement", T, StdoutKind::Terminal, "\x16\x1a\n", kRecordNotFinished, k6501},
        ErrorCase{"DigitsThenCtrlZEnter", T, StdoutKind::Terminal, "12\x16\x1a\n", kRecordNotFinished, k6501},
        ErrorCase{"RepeatCountZero", T, StdoutKind::Terminal, "0*5\n", kRecordNotFinished, k6502},
        ErrorCase{"RepeatCountNegative", T, StdoutKind::Terminal, "-2*5\n", kRecordNotFinished, k6502},
        ErrorCase{"RepeatCountEmpty", T, StdoutKind::Terminal, "*5\n", kRecordNotFinished, k6502},
        ErrorCase{"SecondRepeatCount", T, StdoutKind::Terminal, "2*3*4\n", kRecordNotFinished, k6503},
        ErrorCase{"Apostrophes", T, StdoutKind::Terminal, "'5'\n", kRecordNotFinished, k6504},
        ErrorCase{"QuotationMarks", T, StdoutKind::Terminal, "\"5\"\n", kRecordNotFinished, k6504},
        ErrorCase{"Parentheses", T, StdoutKind::Terminal, "(5)\n", kRecordNotFinished, k6504},
        // The value runs across lines until its closing parenthesis; the
        // first line end already finished the element's first record.
        ErrorCase{"ParenthesisAcrossLines", T, StdoutKind::Terminal, "(5\n\n7)\n", kRecordFinished, k6504},
        // An error at the fourth element: the three before were read normally.
        ErrorCase{"InvalidAtFourthElement", T, StdoutKind::Terminal, "1\n2\n3\nabc\n",
                  kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n", k6101},
        // Output to a file keeps its own line: only the final CR LF follows.
        ErrorCase{"CtrlDAtElementOutputToFile", T, StdoutKind::File, "\x04", kPromptLineEnded, k6501},
        ErrorCase{"ParenthesesOutputToPipe", T, StdoutKind::Pipe, "(5)\n", kPromptLineEnded, k6504},
        ErrorCase{"LineOf131CharactersOutputToFile", T, StdoutKind::File, std::string(131, '7') + "\n",
                  kPromptLineEnded, k6407},
        // A missing standard input counts as a console, so the unit is shared.
        ErrorCase{"StdinClosed", StdinKind::Closed, StdoutKind::Terminal, "", kRecordNotFinished, k6500},
        ErrorCase{"StdinDevNull", StdinKind::DevNull, StdoutKind::Terminal, "", kRecordNotFinished, k6501},
        ErrorCase{"StdoutDevFull", T, StdoutKind::DevFull, typed(kElementLines) + "\n", std::nullopt, k6422},
        // From a file the pause meets the end of input; the report names the
        // last statement, the WRITE of the last product row.
        ErrorCase{"NoReplyLineOutputToTerminal", StdinKind::File, StdoutKind::Terminal, typed(kElementLines),
                  kFullDialogueBeforeEnd + kFinalLineEnd, k6501Write}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string kCtrlZAtEndOfFirstRead = "1\n2\n3\n4\n5\n6\n7\n8\n\x1a\r\n";

INSTANTIATE_TEST_SUITE_P(
    Redirected, RunError,
    ::testing::Values(
        ErrorCase{"InvalidFromPipe", StdinKind::Pipe, StdoutKind::Pipe, "abc\n", kPromptLineEnded, k6101},
        ErrorCase{"OverflowFromFile", StdinKind::File, StdoutKind::File, "99999999999\n", kPromptLineEnded, k6100},
        ErrorCase{"SecondRadixMarkFromFile", StdinKind::File, StdoutKind::File, "16#F#F\n", kPromptLineEnded, k6302},
        ErrorCase{"RadixFromPipe", StdinKind::Pipe, StdoutKind::Pipe, "1#5\n", kPromptLineEnded, k6303},
        ErrorCase{"RepeatZeroFromPipe", StdinKind::Pipe, StdoutKind::Pipe, "0*5\n", kPromptLineEnded, k6502},
        ErrorCase{"SecondRepeatFromFile", StdinKind::File, StdoutKind::File, "2*3*4\n", kPromptLineEnded, k6503},
        ErrorCase{"QuotedFromFile", StdinKind::File, StdoutKind::File, "'abc'\n", kPromptLineEnded, k6504},
        ErrorCase{"EmptyFile", StdinKind::File, StdoutKind::File, "", kPromptLineEnded, k6501},
        ErrorCase{"EmptyPipe", StdinKind::Pipe, StdoutKind::Pipe, "", kPromptLineEnded, k6501},
        ErrorCase{"FileEndsAtFourthElement", StdinKind::File, StdoutKind::File, "1\n2\n3\n",
                  kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n", k6501},
        // A read of up to 132 bytes whose third-last byte is Ctrl+Z is the end
        // of the file, before any of its lines is used.
        ErrorCase{"CtrlZThirdLastInFirstRead", StdinKind::File, StdoutKind::File, kCtrlZAtEndOfFirstRead,
                  kPromptLineEnded, k6501},
        // The pause reads its reply from the same stream and meets its end; the
        // report names the last statement, the WRITE of the last product row.
        ErrorCase{"NoReplyLineInFile", StdinKind::File, StdoutKind::File, typed(kElementLines),
                  kFullDialogueBeforeEnd + kFinalLineEnd, k6501Write},
        ErrorCase{"NoReplyLineInPipe", StdinKind::Pipe, StdoutKind::Pipe, typed(kElementLines),
                  kFullDialogueBeforeEnd + kFinalLineEnd, k6501Write},
        ErrorCase{"LastElementWithoutLineEnd", StdinKind::File, StdoutKind::File, "1\n2\n3\n4\n5\n6\n7\n8",
                  kFullDialogueBeforeEnd + kFinalLineEnd, k6501Write}),
    [](const auto& info) { return std::string(info.param.name); });

// Devices and handles that refuse a direction; matris.exe under Wine meets
// them alike.
INSTANTIATE_TEST_SUITE_P(
    Handles, RunError,
    ::testing::Values(ErrorCase{"StdinDevNullOutputToFile", StdinKind::DevNull, StdoutKind::File, "", kPromptLineEnded,
                                k6501},
                      ErrorCase{"StdinWriteOnlyOutputToFile", StdinKind::WriteOnlyFile, StdoutKind::File,
                                typed(kElementLines) + "\n", kPromptLineEnded, k6500},
                      ErrorCase{"StdinWriteOnlyOutputToPipe", StdinKind::WriteOnlyFile, StdoutKind::Pipe,
                                typed(kElementLines) + "\n", kPromptLineEnded, k6500},
                      // The first record is refused: nothing reaches the file or device.
                      ErrorCase{"StdoutDevFullFromFile", StdinKind::File, StdoutKind::DevFull,
                                typed(kElementLines) + "\n", std::nullopt, k6422}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Posix, RunError,
                         ::testing::Values(ErrorCase{"StdinClosedOutputToFile", StdinKind::Closed, StdoutKind::File, "",
                                                     kPromptLineEnded, k6500},
                                           ErrorCase{"StdoutReadOnlyFromFile", StdinKind::File,
                                                     StdoutKind::ReadOnlyFile, typed(kElementLines) + "\n", "", k6421},
                                           ErrorCase{"StdoutReadOnlyFromPipe", StdinKind::Pipe,
                                                     StdoutKind::ReadOnlyFile, typed(kElementLines) + "\n", "", k6421}),
                         [](const auto& info) { return std::string(info.param.name); });

// With standard error closed the report goes nowhere: standard output holds
// only the dialogue, and the status is still 1.
TEST(HandlesStderr, ClosedStandardErrorStillEndsWithStatusOne) {
  RunRequest req;
  req.in = StdinKind::Pipe;
  req.out = StdoutKind::File;
  req.err = StderrKind::Closed;
  req.input = input_of("abc\n");
  RunResult r = run_matris(req);
  expect_exit(r, 1);
  EXPECT_EQ(r.out, kPromptLineEnded);
}

}  // namespace
}  // namespace matris_e2e
