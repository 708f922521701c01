// The whole dialogue in every arrangement of the standard handles, the
// product's 32-bit wrap-around, and the value syntax typed for an element:
// what it gives and the errors it raises.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "value_syntax.h"

namespace matris_e2e {
namespace {

// ---------------------------------------------------------------------------
// The reference dialogue: 1..4 and 5..8, an empty reply at the pause.

struct HandleMode {
  const char* name;
  StdinKind in;
  StdoutKind out;
  // What standard output receives; nullopt where it cannot be read back.
  std::optional<std::string> out_bytes;
};

class Dialogue : public ::testing::TestWithParam<HandleMode> {};

using matris_test::PrintTo;

TEST_P(Dialogue, ReferenceRunIsExactAndEndsWithStatusZero) {
  const HandleMode& mode = GetParam();
  TempDir dir;
  // Eight elements and the reply to the pause. Where standard output cannot
  // be read back, the reply is a command that leaves a file behind: it runs
  // only if the whole dialogue read its input up to the pause.
  RunResult r = run_matris(reply_request(dir, mode.in, mode.out, mode.out_bytes ? "" : "echo ran > ran.txt"));
  expect_exit(r, 0);
  if (mode.out_bytes) {
    EXPECT_EQ(r.out, *mode.out_bytes);
  } else {
    EXPECT_EQ(read_file(dir.file("ran.txt")), "ran\n");
  }
  EXPECT_EQ(r.err, "");
  // Nothing is ever written to the terminal that standard input reads from
  // unless that terminal is standard output too: line ends belong to stdout.
  EXPECT_EQ(r.stdin_terminal, "");
}

// On the shared console unit the typed line's Enter supplies the line break
// before each following prompt; with a separate output unit every record
// brings its own. Both give the same stream of bytes on standard output.
INSTANTIATE_TEST_SUITE_P(
    Console, Dialogue,
    ::testing::Values(HandleMode{"BothOnOneTerminal", StdinKind::Terminal, StdoutKind::Terminal, kFullDialogue},
                      HandleMode{"BothOnSeparateTerminals", StdinKind::Terminal, StdoutKind::SecondTerminal,
                                 kFullDialogue},
                      HandleMode{"TerminalToFile", StdinKind::Terminal, StdoutKind::File, kFullDialogue},
                      HandleMode{"TerminalToPipe", StdinKind::Terminal, StdoutKind::Pipe, kFullDialogue},
                      HandleMode{"FileToTerminal", StdinKind::File, StdoutKind::Terminal, kFullDialogue},
                      HandleMode{"PipeToTerminal", StdinKind::Pipe, StdoutKind::Terminal, kFullDialogue},
                      HandleMode{"TerminalToDevNull", StdinKind::Terminal, StdoutKind::DevNull, std::nullopt},
                      HandleMode{"TerminalToClosedStdout", StdinKind::Terminal, StdoutKind::Closed, std::nullopt}),
    case_name);

INSTANTIATE_TEST_SUITE_P(Redirected, Dialogue,
                         ::testing::Values(HandleMode{"FileToFile", StdinKind::File, StdoutKind::File, kFullDialogue},
                                           HandleMode{"PipeToPipe", StdinKind::Pipe, StdoutKind::Pipe, kFullDialogue},
                                           HandleMode{"FileToPipe", StdinKind::File, StdoutKind::Pipe, kFullDialogue},
                                           HandleMode{"PipeToFile", StdinKind::Pipe, StdoutKind::File, kFullDialogue}),
                         case_name);

// A closed or null standard output counts as a character device; writes to it
// are lost or swallowed without ending the run.
INSTANTIATE_TEST_SUITE_P(
    Posix, Dialogue,
    ::testing::Values(HandleMode{"FileToDevNull", StdinKind::File, StdoutKind::DevNull, std::nullopt},
                      HandleMode{"FileToClosedStdout", StdinKind::File, StdoutKind::Closed, std::nullopt},
                      HandleMode{"PipeToPipeWithoutReader", StdinKind::Pipe, StdoutKind::WidowedPipe, std::nullopt},
                      HandleMode{"TerminalToPipeWithoutReader", StdinKind::Terminal, StdoutKind::WidowedPipe,
                                 std::nullopt}),
    case_name);

// ---------------------------------------------------------------------------
// The product in 32-bit two's complement, shown in its fields.

struct ProductCase {
  const char* name;
  std::vector<std::string> elements;  // A(1,1) A(1,2) A(2,1) A(2,2) B(1,1) B(1,2) B(2,1) B(2,2)
  std::string row1;
  std::string row2;
};

class Product : public ::testing::TestWithParam<ProductCase> {};

TEST_P(Product, RowsShowTheWrappedProduct) {
  const ProductCase& c = GetParam();
  std::vector<std::string> all = c.elements;
  all.push_back("");
  expect_run(run_matris(request(StdinKind::Pipe, StdoutKind::Pipe, input_of(typed(all)))), 0,
             transcript_with_rows(c.row1, c.row2), "");
}

INSTANTIATE_TEST_SUITE_P(
    Redirected, Product,
    ::testing::Values(
        ProductCase{"MaxTimesTwo", {"2147483647", "0", "0", "0", "2", "0", "0", "0"}, product_row(-2, 0), kZeroRow},
        ProductCase{"TwoToThe32IsZero", {"65536", "0", "0", "0", "65536", "0", "0", "0"}, kZeroRow, kZeroRow},
        ProductCase{"MinFillsFirstField",
                    {"-2147483648", "0", "0", "0", "1", "0", "0", "0"},
                    product_row(-2147483648, 0),
                    kZeroRow},
        ProductCase{
            "SumWraps", {"2147483647", "2147483647", "0", "0", "1", "0", "1", "0"}, product_row(-2, 0), kZeroRow},
        ProductCase{"MinInSecondFieldKeepsOneBlank",
                    {"1", "0", "0", "0", "0", "-2147483648", "0", "0"},
                    product_row(0, -2147483648),
                    kZeroRow},
        ProductCase{"SquareWrapsNegative",
                    {"46341", "0", "0", "0", "46341", "0", "0", "0"},
                    product_row(-2147479015, 0),
                    kZeroRow},
        ProductCase{"EveryElementInPlace",
                    {"2", "-3", "5", "7", "11", "13", "-17", "19"},
                    product_row(73, -31),
                    product_row(-64, 198)},
        ProductCase{"AllZero", {"0", "0", "0", "0", "0", "0", "0", "0"}, kZeroRow, kZeroRow}),
    case_name);

// ---------------------------------------------------------------------------
// The value-syntax table, typed for element (1,1) of the probe (the first
// product row shows A(1,1)); a null value leaves the element at its initial
// 0. Each statement takes one line, so a value left over on a line must not
// reach element (1,2).

std::vector<ValueCase> value_cases_for(bool console) {
  std::vector<ValueCase> out;
  for (const ValueCase& c : value_cases()) {
    if (c.holds_for(console)) out.push_back(c);
  }
  return out;
}

class ValueSyntax : public ::testing::TestWithParam<ValueCase> {
 protected:
  void check(StdinKind in, StdoutKind out) {
    const ValueCase& c = GetParam();
    const bool console = in == StdinKind::Terminal;
    std::string bytes;
    for (const auto& line : c.lines) bytes += (console ? for_terminal(line) : line) + "\n";
    bytes += kInputAfterFirstElement;
    RunResult r = run_matris(request(in, out, input_of(bytes)));
    if (c.error != 0) {
      // The shared unit ended the prompt's line, and an open record owes it
      // another line end; a separate output unit ends it at termination.
      expect_run(r, 1, kUpToFirstPrompt + "\r\n" + (console && c.record == Record::Open ? "\r\n" : ""),
                 read_error(c.error));
      return;
    }
    expect_run(r, 0, probe_transcript(c.value.value_or(0)), "");
  }
};

class ConsoleValueSyntax : public ValueSyntax {};
class RedirectedValueSyntax : public ValueSyntax {};

TEST_P(ConsoleValueSyntax, ElementReceivesValue) { check(StdinKind::Terminal, StdoutKind::Terminal); }
TEST_P(RedirectedValueSyntax, ElementReceivesValue) { check(StdinKind::Pipe, StdoutKind::Pipe); }

INSTANTIATE_TEST_SUITE_P(Console, ConsoleValueSyntax, ::testing::ValuesIn(value_cases_for(true)), case_name);
INSTANTIATE_TEST_SUITE_P(Redirected, RedirectedValueSyntax, ::testing::ValuesIn(value_cases_for(false)), case_name);

}  // namespace
}  // namespace matris_e2e
