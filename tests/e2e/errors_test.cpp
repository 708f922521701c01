// Every run-time error that the standard handles, the end of the input and
// long lines provoke, with standard error open or closed: the exact report on
// standard error, what standard output holds at the end (including the line
// end that termination still owes an open line), and exit status 1. The
// errors of the value syntax are rows of the value-syntax table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"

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

struct ErrorCase {
  const char* name;
  StdinKind in;
  StdoutKind out;
  std::string input;                     // raw bytes: typed keys, or the file or pipe contents
  std::optional<std::string> out_bytes;  // nullopt where standard output cannot be read back
  std::string err_bytes;
  StderrKind err = StderrKind::Pipe;
};

using matris_test::PrintTo;

class RunError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RunError, ReportsAndEndsWithStatusOne) {
  const ErrorCase& c = GetParam();
  RunRequest req;
  req.in = c.in;
  req.out = c.out;
  req.err = c.err;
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
        ErrorCase{"LineOf131Characters", T, StdoutKind::Terminal, std::string(126, ' ') + "12345\n", kRecordNotFinished,
                  read_error(6407)},
        ErrorCase{"CtrlDAtElement", T, StdoutKind::Terminal, "\x04", kRecordNotFinished, read_error(6501)},
        ErrorCase{"CtrlZEnterAtElement", T, StdoutKind::Terminal, "\x16\x1a\n", kRecordNotFinished, read_error(6501)},
        ErrorCase{"DigitsThenCtrlZEnter", T, StdoutKind::Terminal, "12\x16\x1a\n", kRecordNotFinished,
                  read_error(6501)},
        // An error at the fourth element: the three before were read normally.
        ErrorCase{"InvalidAtFourthElement", T, StdoutKind::Terminal, "1\n2\n3\nabc\n",
                  kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n", read_error(6101)},
        // Output to a file keeps its own line: only the final CR LF follows.
        ErrorCase{"CtrlDAtElementOutputToFile", T, StdoutKind::File, "\x04", kPromptLineEnded, read_error(6501)},
        ErrorCase{"ParenthesesOutputToPipe", T, StdoutKind::Pipe, "(5)\n", kPromptLineEnded, read_error(6504)},
        ErrorCase{"LineOf131CharactersOutputToFile", T, StdoutKind::File, std::string(131, '7') + "\n",
                  kPromptLineEnded, read_error(6407)},
        // A missing standard input counts as a console, so the unit is shared.
        ErrorCase{"StdinClosed", StdinKind::Closed, StdoutKind::Terminal, "", kRecordNotFinished, read_error(6500)},
        ErrorCase{"StdinDevNull", StdinKind::DevNull, StdoutKind::Terminal, "", kRecordNotFinished, read_error(6501)},
        ErrorCase{"StdoutDevFull", T, StdoutKind::DevFull, typed(kElementLines) + "\n", std::nullopt,
                  write_error(6422)},
        // From a file the pause meets the end of input; the report names the
        // last statement, the WRITE of the last product row.
        ErrorCase{"NoReplyLineOutputToTerminal", StdinKind::File, StdoutKind::Terminal, typed(kElementLines),
                  kFullDialogueBeforeEnd + kFinalLineEnd, write_error(6501)},
        // With standard error closed the report is lost: nothing of it shows
        // on the terminal the dialogue is on, and the status is still 1.
        ErrorCase{"StderrClosed", T, StdoutKind::Terminal, "abc\n", kRecordFinished, "", StderrKind::Closed},
        ErrorCase{"StdoutReadOnly", T, StdoutKind::ReadOnlyFile, typed(kElementLines) + "\n", "", write_error(6421)}),
    case_name);

const std::string kCtrlZAtEndOfFirstRead = "1\n2\n3\n4\n5\n6\n7\n8\n\x1a\r\n";

INSTANTIATE_TEST_SUITE_P(
    Redirected, RunError,
    ::testing::Values(
        ErrorCase{"InvalidFromPipe", StdinKind::Pipe, StdoutKind::Pipe, "abc\n", kPromptLineEnded, read_error(6101)},
        ErrorCase{"OverflowFromFile", StdinKind::File, StdoutKind::File, "99999999999\n", kPromptLineEnded,
                  read_error(6100)},
        ErrorCase{"SecondRadixMarkFromFile", StdinKind::File, StdoutKind::File, "16#F#F\n", kPromptLineEnded,
                  read_error(6302)},
        ErrorCase{"RadixFromPipe", StdinKind::Pipe, StdoutKind::Pipe, "1#5\n", kPromptLineEnded, read_error(6303)},
        ErrorCase{"RepeatZeroFromPipe", StdinKind::Pipe, StdoutKind::Pipe, "0*5\n", kPromptLineEnded, read_error(6502)},
        ErrorCase{"SecondRepeatFromFile", StdinKind::File, StdoutKind::File, "2*3*4\n", kPromptLineEnded,
                  read_error(6503)},
        ErrorCase{"QuotedFromFile", StdinKind::File, StdoutKind::File, "'abc'\n", kPromptLineEnded, read_error(6504)},
        ErrorCase{"EmptyFile", StdinKind::File, StdoutKind::File, "", kPromptLineEnded, read_error(6501)},
        ErrorCase{"EmptyPipe", StdinKind::Pipe, StdoutKind::Pipe, "", kPromptLineEnded, read_error(6501)},
        ErrorCase{"FileEndsAtFourthElement", StdinKind::File, StdoutKind::File, "1\n2\n3\n",
                  kUpToFirstPrompt + kRestOfMatrixPrompts + "\r\n", read_error(6501)},
        // A read of up to 132 bytes whose third-last byte is Ctrl+Z is the end
        // of the file, before any of its lines is used.
        ErrorCase{"CtrlZThirdLastInFirstRead", StdinKind::File, StdoutKind::File, kCtrlZAtEndOfFirstRead,
                  kPromptLineEnded, read_error(6501)},
        // The pause reads its reply from the same stream and meets its end; the
        // report names the last statement, the WRITE of the last product row.
        ErrorCase{"NoReplyLineInFile", StdinKind::File, StdoutKind::File, typed(kElementLines),
                  kFullDialogueBeforeEnd + kFinalLineEnd, write_error(6501)},
        ErrorCase{"NoReplyLineInPipe", StdinKind::Pipe, StdoutKind::Pipe, typed(kElementLines),
                  kFullDialogueBeforeEnd + kFinalLineEnd, write_error(6501)},
        ErrorCase{"LastElementWithoutLineEnd", StdinKind::File, StdoutKind::File, "1\n2\n3\n4\n5\n6\n7\n8",
                  kFullDialogueBeforeEnd + kFinalLineEnd, write_error(6501)}),
    case_name);

// Devices and handles that refuse a direction; matris.exe under Wine meets
// them alike. With standard error closed the report goes nowhere, and the
// status is still 1.
INSTANTIATE_TEST_SUITE_P(
    Handles, RunError,
    ::testing::Values(ErrorCase{"StdinDevNullOutputToFile", StdinKind::DevNull, StdoutKind::File, "", kPromptLineEnded,
                                read_error(6501)},
                      ErrorCase{"StdinWriteOnlyOutputToFile", StdinKind::WriteOnlyFile, StdoutKind::File,
                                typed(kElementLines) + "\n", kPromptLineEnded, read_error(6500)},
                      ErrorCase{"StdinWriteOnlyOutputToPipe", StdinKind::WriteOnlyFile, StdoutKind::Pipe,
                                typed(kElementLines) + "\n", kPromptLineEnded, read_error(6500)},
                      // The first record is refused: nothing reaches the file or device.
                      ErrorCase{"StdoutDevFullFromFile", StdinKind::File, StdoutKind::DevFull,
                                typed(kElementLines) + "\n", std::nullopt, write_error(6422)},
                      ErrorCase{"StderrClosedOutputToFile", StdinKind::Pipe, StdoutKind::File, "abc\n",
                                kPromptLineEnded, "", StderrKind::Closed},
                      ErrorCase{"StderrClosedStdoutFull", StdinKind::File, StdoutKind::DevFull,
                                typed(kElementLines) + "\n", std::nullopt, "", StderrKind::Closed}),
    case_name);

// A pipe without a reader: every write fails with EPIPE, which is no error and
// no death by SIGPIPE; a report still reaches standard error.
INSTANTIATE_TEST_SUITE_P(
    Posix, RunError,
    ::testing::Values(ErrorCase{"StdinClosedOutputToFile", StdinKind::Closed, StdoutKind::File, "", kPromptLineEnded,
                                read_error(6500)},
                      ErrorCase{"StdoutReadOnlyFromFile", StdinKind::File, StdoutKind::ReadOnlyFile,
                                typed(kElementLines) + "\n", "", write_error(6421)},
                      ErrorCase{"StdoutReadOnlyFromPipe", StdinKind::Pipe, StdoutKind::ReadOnlyFile,
                                typed(kElementLines) + "\n", "", write_error(6421)},
                      ErrorCase{"PipeWithoutReaderAtError", StdinKind::Pipe, StdoutKind::WidowedPipe, "abc\n",
                                std::nullopt, read_error(6101)},
                      ErrorCase{"PipeWithoutReaderAtErrorFromTerminal", T, StdoutKind::WidowedPipe, "1\n2\nabc\n",
                                std::nullopt, read_error(6101)},
                      ErrorCase{"StderrClosedStdoutWithoutReader", StdinKind::Pipe, StdoutKind::WidowedPipe, "abc\n",
                                std::nullopt, "", StderrKind::Closed}),
    case_name);

}  // namespace
}  // namespace matris_e2e
