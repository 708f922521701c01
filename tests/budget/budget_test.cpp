// The system-call budget of a run: the built program, traced with strace, must
// make exactly the read and write requests its records call for, in order,
// and after start-up nothing else.
//
// Start-up is everything before the first write request (nothing is written
// before the dialogue's first record): the dynamic loader mapping the C
// library, when the program is linked against it, and the program's own
// start-up. The counts begin with the first write. After it only read, write and
// exit_group are allowed, and at a terminal one mode query (ioctl TCGETS)
// where each line begins: no other terminal-mode call, no memory call, no
// buffering or locale work between records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "case_name.h"
#include "request_model.h"
#include "traced_run.h"

namespace matris_budget {
namespace {

using matris_test::StdinKind;
using matris_test::StdoutKind;
using matris_test::Syscall;

// A call that looks at an open descriptor's file (the C library's fstat is
// one of these, by the system's age and word size).
bool is_fstat(const std::string& name) {
  return name == "fstat" || name == "fstat64" || name == "newfstatat" || name == "statx";
}

bool ends_with_line_end(const std::string& bytes) {
  return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0;
}

// A receive on standard input: whether it only looks at the message, and
// how much it asks for.
std::string receive_token(const std::string& args) {
  const std::size_t size_at = args.find("iov_len=");
  const std::string size = size_at == std::string::npos ? "?" : std::to_string(std::atol(args.c_str() + size_at + 8));
  const bool peek = args.size() >= 8 && args.compare(args.size() - 8, 8, "MSG_PEEK") == 0;
  return (peek ? "Mpeek" : "Mtake") + size;
}

// One token per call after start-up, in the notation of request_model.h;
// calls that no record rule makes come out as "?name".
std::vector<std::string> tokens_after_start_up(const std::vector<Syscall>& calls, std::size_t first) {
  std::vector<std::string> tokens;
  for (std::size_t i = first; i < calls.size(); ++i) {
    const Syscall& call = calls[i];
    if (call.name == "write" && call.first_arg == 1) {
      bool has_line_end = call.bytes.find("\r\n") != std::string::npos;
      if (call.bytes == "\r\n") {
        tokens.push_back("L");
      } else if (ends_with_line_end(call.bytes) && call.bytes.find("\r\n") == call.bytes.size() - 2) {
        tokens.push_back("P");
      } else {
        tokens.push_back(has_line_end ? "?text with a line end inside" : "T");
      }
    } else if (call.name == "write" && call.first_arg == 2) {
      bool whole_report = call.bytes.rfind("\r\nrun-time error F", 0) == 0 && ends_with_line_end(call.bytes);
      tokens.push_back(whole_report ? "E" : "?part of a report");
    } else if (call.name == "ioctl" && call.args.rfind("0, TCGETS", 0) == 0) {
      tokens.emplace_back("Q");
    } else if (call.name == "read" && call.first_arg == 0) {
      tokens.push_back(std::string(1, 'R').append(std::to_string(call.capacity)));
    } else if (call.name == "recvmsg" && call.first_arg == 0) {
      tokens.push_back(receive_token(call.args));
    } else if (call.name == "exit_group") {
      tokens.push_back(std::string(1, 'X').append(std::to_string(call.first_arg)));
    } else {
      tokens.push_back("?" + call.name + "(" + call.args.substr(0, 40) + ")");
    }
  }
  return tokens;
}

std::size_t count_of(const std::vector<std::string>& tokens, const std::vector<std::string>& kinds) {
  std::size_t n = 0;
  for (const std::string& t : tokens) {
    for (const std::string& k : kinds) n += t == k ? 1 : 0;
  }
  return n;
}

std::string joined(const std::vector<std::string>& tokens) {
  std::string all;
  for (const std::string& t : tokens) all += (all.empty() ? "" : " ") + t;
  return all;
}

std::string lines_of(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

std::vector<std::size_t> lengths_of(const std::vector<std::string>& lines) {
  std::vector<std::size_t> lengths;
  for (const std::string& line : lines) lengths.push_back(line.size() + 1);
  return lengths;
}

const std::vector<std::string> elements_and_empty_reply = {"1", "2", "3", "4", "5", "6", "7", "8", ""};

// The eight elements each behind 150 blanks: 152-byte lines, so that the
// 1217 bytes take ceil(1217 / 132) = 10 reads, most ending inside a line.
std::vector<std::string> padded_elements_and_empty_reply() {
  std::vector<std::string> lines;
  for (const std::string& line : elements_and_empty_reply) {
    lines.push_back(line.empty() ? line : std::string(150, ' ') + line);
  }
  return lines;
}

// How a message socket on standard input holds the lines.
enum class Messages { AllInOne, OnePerLine };

struct BudgetCase {
  const char* name;
  StdinKind in;                    // a file, a pipe holding all of the input, a terminal or a message socket
  StdoutKind out;                  // a file, a pipe, or the terminal of standard input
  std::vector<std::string> lines;  // standard input, each line ended by LF
  int failing_input;               // the input statement that raises an error, or 0
  // The counts worked out by hand from the record rules (see
  // doc/performance.md); the model must agree with them, and the trace
  // with both.
  std::size_t writes_on_output;
  std::size_t reads;
  std::size_t writes_on_error;
  // Standard input a terminal: one mode query per line read (8 elements and
  // the reply, or the one line of a report).
  std::size_t mode_queries;
  // Standard input a terminal: its mode.
  matris_test::TerminalSetting terminal = matris_test::TerminalSetting::Typing;
  // Standard input a message socket: its messages, all there before the start.
  Messages messages = Messages::AllInOne;
};

// The 1..8 dialogue makes 45 write requests on standard output whichever the
// handles:
//   redirected (separate output unit, its line never ended by input):
//     banner 1 + 6*2, empty line 1, heading 2, 4 prompts 4*2, empty line 1,
//     heading 2, 4 prompts 4*2, empty line 1, heading 2, 2 rows 2*2,
//     pause L + P = 2, exit L = 1: 45; reads: the 17 bytes in one read.
//   console (one shared unit, the input ends the prompt's line):
//     banner 13, empty line 1, heading 2, each matrix's first prompt L + T and
//     the input's L, the three others T + L: 3 + 3*2 = 9 per matrix, each
//     empty line after an input nothing, headings 2 + 2, rows 4, pause 2,
//     exit 1: 13+1+2+9+2+9+2+4+2+1 = 45; reads: 8 lines and the reply, 9.
//   a console not in canonical mode: the same writes; reads: a byte each,
//     8 lines of 2 bytes and the reply's LF, 17.
//   a message socket: the redirected writes; reads: two receives per
//     message, 2 for all 17 bytes in one, 18 for a message per line.
//   at a console, in either mode, one mode query before each of the 9 lines.
const BudgetCase budget_cases[] = {
    {"FileToFile", StdinKind::File, StdoutKind::File, elements_and_empty_reply, 0, 45, 1, 0, 0},
    {"PipeToPipe", StdinKind::Pipe, StdoutKind::Pipe, elements_and_empty_reply, 0, 45, 1, 0, 0},
    {"LongLinesFileToPipe", StdinKind::File, StdoutKind::Pipe, padded_elements_and_empty_reply(), 0, 45, 10, 0, 0},
    {"ConsoleToConsole", StdinKind::Terminal, StdoutKind::Terminal, elements_and_empty_reply, 0, 45, 9, 0, 9},
    {"ConsoleToFile", StdinKind::Terminal, StdoutKind::File, elements_and_empty_reply, 0, 45, 9, 0, 9},
    {"KeyByKeyConsoleToConsole", StdinKind::Terminal, StdoutKind::Terminal, elements_and_empty_reply, 0, 45, 17, 0, 9,
     matris_test::TerminalSetting::KeyByKey},
    // A bad first element: banner 13, empty line 1, heading 2, prompt 2, then
    // the report; redirected, the exit ends the open line (19), on the
    // console the input's L has ended it already (19).
    {"SequencedPacketOneMessageToPipe", StdinKind::SequencedPacketSocket, StdoutKind::Pipe, elements_and_empty_reply, 0,
     45, 2, 0, 0},
    {"DatagramMessagePerLineToPipe", StdinKind::DatagramSocket, StdoutKind::Pipe, elements_and_empty_reply, 0, 45, 18,
     0, 0, matris_test::TerminalSetting::Typing, Messages::OnePerLine},
    {"ReportFileToFile", StdinKind::File, StdoutKind::File, {"abc"}, 1, 19, 1, 1, 0},
    {"ReportConsoleToConsole", StdinKind::Terminal, StdoutKind::Terminal, {"abc"}, 1, 19, 1, 1, 1},
};

bool is_message_socket(StdinKind in) {
  return in == StdinKind::SequencedPacketSocket || in == StdinKind::DatagramSocket;
}

InputSource source_of(const BudgetCase& c) {
  if (is_message_socket(c.in)) return InputSource::MessageSocket;
  if (c.in != StdinKind::Terminal) return InputSource::Redirected;
  return c.terminal == matris_test::TerminalSetting::Typing ? InputSource::Terminal : InputSource::KeyByKeyTerminal;
}

using matris_test::PrintTo;

class Budget : public testing::TestWithParam<BudgetCase> {
 protected:
  void SetUp() override {
    strace_ = matris_test::find_strace();
    if (strace_.empty()) {
      GTEST_SKIP() << "strace is not installed: the system-call budget cannot be counted (Debian package strace)";
    }
    std::string unusable = matris_test::strace_unusable(strace_);
    if (!unusable.empty()) {
      GTEST_SKIP() << unusable;
    }
  }
  std::string strace_;
};

TEST_P(Budget, MakesExactlyTheRequestsOfItsRecords) {
  const BudgetCase& c = GetParam();
  matris_test::RunRequest request;
  request.in = c.in;
  request.out = c.out;
  // Typed input: the terminal hands the program one line per read. A pipe
  // holds all of the input, and its end, before the program starts, so that
  // every read takes what the record rules ask for.
  request.input = {{lines_of(c.lines), ""}};
  if (c.messages == Messages::OnePerLine) {
    request.input.clear();
    for (const std::string& line : c.lines) request.input.push_back({line + "\n", ""});
  }
  request.prefilled_pipe = true;
  request.terminal = c.terminal;
  request.timeout_seconds = 30;
  matris_test::TracedRun run = matris_test::run_traced(strace_, request);
  ASSERT_TRUE(run.problem.empty()) << run.problem;
  ASSERT_FALSE(run.calls.empty());
  EXPECT_EQ(run.calls.front().name, "execve");

  std::size_t first_write = 0;
  while (first_write < run.calls.size() && run.calls[first_write].name != "write") ++first_write;
  ASSERT_LT(first_write, run.calls.size()) << "the run wrote nothing";

  // Start-up: the classification of each standard handle looks at it with
  // one fstat and asks the terminal once, only when standard input is one,
  // or a socket its type once, only when standard input is one; no C++ or
  // locale files are opened.
  std::size_t terminal_queries = 0;
  std::size_t socket_queries = 0;
  std::size_t handle_looks[3] = {0, 0, 0};
  for (std::size_t i = 0; i < first_write; ++i) {
    const Syscall& call = run.calls[i];
    if (is_fstat(call.name) && call.first_arg >= 0 && call.first_arg <= 2) ++handle_looks[call.first_arg];
    if (call.name == "ioctl") {
      EXPECT_EQ(call.args.rfind("0, TCGETS", 0), 0u) << "start-up ioctl(" << call.args << ")";
      ++terminal_queries;
    }
    if (call.name == "getsockopt") {
      EXPECT_EQ(call.args.rfind("0, SOL_SOCKET, SO_TYPE", 0), 0u) << "start-up getsockopt(" << call.args << ")";
      ++socket_queries;
    }
    if (call.name == "open" || call.name == "openat") {
      EXPECT_EQ(call.args.find("libstdc++"), std::string::npos) << call.args;
      EXPECT_EQ(call.args.find("locale"), std::string::npos) << call.args;
      EXPECT_EQ(call.args.find("gconv"), std::string::npos) << call.args;
    }
  }
  const bool console_in = c.in == StdinKind::Terminal;
  EXPECT_EQ(terminal_queries, console_in ? 1u : 0u);
  EXPECT_EQ(socket_queries, is_message_socket(c.in) ? 1u : 0u);
  for (int fd = 0; fd < 3; ++fd) EXPECT_EQ(handle_looks[fd], 1u) << "fstat of descriptor " << fd;

  // After start-up: the requests of the records, and nothing else.
  std::vector<std::string> actual = tokens_after_start_up(run.calls, first_write);
  const auto units =
      console_in && c.out == StdoutKind::Terminal ? matris_test::Units::Shared : matris_test::Units::Separate;
  const std::vector<std::size_t> message_lengths =
      c.messages == Messages::OnePerLine ? lengths_of(c.lines) : std::vector<std::size_t>{lines_of(c.lines).size()};
  std::vector<std::string> expected = expected_requests(matris_test::dialogue_events(units, c.failing_input),
                                                        source_of(c), lengths_of(c.lines), message_lengths);
  EXPECT_EQ(count_of(expected, {"T", "L", "P"}), c.writes_on_output);
  const std::vector<std::string> reads = {"R132", "R4096", "R1", "Mpeek65536", "Mtake65536"};
  EXPECT_EQ(count_of(expected, reads), c.reads);
  EXPECT_EQ(count_of(expected, {"E"}), c.writes_on_error);
  EXPECT_EQ(count_of(expected, {"Q"}), c.mode_queries);
  EXPECT_EQ(joined(actual), joined(expected));
  EXPECT_EQ(count_of(actual, {"T", "L", "P"}), c.writes_on_output);
  EXPECT_EQ(count_of(actual, reads), c.reads);
  EXPECT_EQ(count_of(actual, {"Q"}), c.mode_queries);

  // Every write request was taken whole.
  for (std::size_t i = first_write; i < run.calls.size(); ++i) {
    const Syscall& call = run.calls[i];
    if (call.name == "write") {
      EXPECT_EQ(call.result, call.capacity) << "write(" << call.args.substr(0, 60) << ")";
    }
  }
  EXPECT_EQ(run.run.exit_code, c.failing_input == 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Dialogue, Budget, testing::ValuesIn(budget_cases), matris_test::case_name);

}  // namespace
}  // namespace matris_budget
