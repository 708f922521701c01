// The closing pause: its prompt, the reply on a console and redirected, and
// the command run from a reply.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pthread.h>

#include "conio/console_unit.h"
#include "conio/input_record.h"
#include "conio/list_reader.h"
#include "conio/list_writer.h"
#include "process_reset.h"
#include "program_fixture.h"
#include "runtime/pause_with_message.h"
#include "runtime/process_state.h"
#include "runtime/run_shell_command.h"
#include "unit_support.h"

namespace {

using platform::HandleKind;
using platform::SpawnFailure;
using platform::SpawnResult;

const std::string& message = matris_test::kPauseText;
const std::string none;  // no command is run

void pause() { pause_with_message(static_cast<std::int32_t>(message.size()), message.c_str()); }

// What the recording interpreter is started with for `command`, none for an empty one.
std::vector<unit::Started> runs_of(const std::string& command) {
  return unit::recorder_runs(command.empty() ? std::vector<std::string>{} : std::vector<std::string>{command});
}

struct ConsoleReplyCase {
  const char* name;
  std::vector<fake::ReadStep> reads;
  std::string command;
  std::string left_unread;               // what stays in the console's input
  std::vector<std::int32_t> requests;    // the capacity of each read request
  HandleKind in = HandleKind::Terminal;  // or a character device that is no terminal
};

const std::string long_line = [] {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('A' + i % 26);
  return text;
}();

fake::ReadStep line(const std::string& bytes) { return {fake::ReadStep::Kind::Bytes, bytes}; }
// A read that delivers no bytes: the end of the input, a failure or an abort.
fake::ReadStep no_bytes(fake::ReadStep::Kind kind) {
  fake::ReadStep step;
  step.kind = kind;
  return step;
}

const fake::ReadStep aborted = no_bytes(fake::ReadStep::Kind::Aborted);
const std::string next_line = "next\r\n";

const ConsoleReplyCase console_reply_cases[] = {
    {"command", {line("dir\r\n")}, "dir", "", {128}},
    {"trailing blanks and tabs removed", {line("dir   \t\r\n")}, "dir", "", {128}},
    {"leading blank kept", {line(" x\r\n")}, " x", "", {128}},
    {"inner tab kept", {line("a\tb\r\n")}, "a\tb", "", {128}},
    {"one character is no command", {line("x\r\n")}, none, "", {128}},
    {"one character and blanks is no command", {line("x \t \r\n")}, none, "", {128}},
    {"empty reply", {line("\r\n")}, none, "", {128}},
    {"two bytes are too few for a reply", {line("ab")}, none, "", {128}},
    {"the last two bytes are dropped", {line("abcd")}, "ab", "", {128}},
    {"126 characters fill the request with their line end",
     {line(long_line.substr(0, 126) + "\r\n"), line(next_line)},
     long_line.substr(0, 126),
     next_line,
     {128}},
    {"127 characters: the line end left over is dropped",
     {line(long_line.substr(0, 127) + "\r\n"), line(next_line)},
     long_line.substr(0, 126),
     next_line,
     {128, 132}},
    {"a long line gives its first 126 characters and the rest is dropped",
     {line(long_line.substr(0, 200) + "\r\n"), line(next_line)},
     long_line.substr(0, 126),
     next_line,
     {128, 132}},
    {"a rest longer than a request takes several",
     {line(long_line + "\r\n"), line(next_line)},
     long_line.substr(0, 126),
     next_line,
     {128, 132, 132}},
    {"a rest that the end of the input ends",
     {line(long_line.substr(0, 200))},
     long_line.substr(0, 126),
     "",
     {128, 132, 132}},
    {"a device that is no terminal has no rest of a line",
     {line(std::string(300, '1'))},
     std::string(126, '1'),
     std::string(172, '1'),
     {128},
     HandleKind::OtherDevice},
    {"Ctrl+Z is no error", {line("\x1a\r\n")}, none, "", {128}},
    {"an aborted read is made again", {aborted, aborted, line("dir\r\n")}, "dir", "", {128, 128, 128}},
    {"on a device that is no terminal an aborted read is a failed one, an empty reply",
     {aborted, line("dir\r\n")},
     none,
     "dir\r\n",
     {128},
     HandleKind::OtherDevice},
    {"a device's line ended by LF alone keeps its last character",
     {line("dir\n")},
     "dir",
     "",
     {128},
     HandleKind::OtherDevice},
    {"a device's line ended by CR LF", {line("dir\r\n")}, "dir", "", {128}, HandleKind::OtherDevice},
    {"a device's LF alone is an empty reply", {line("\n")}, none, "", {128}, HandleKind::OtherDevice},
    {"a device's line ended by CR alone keeps its last character",
     {line("dir\r"), line(next_line)},
     "dir",
     next_line,
     {128},
     HandleKind::OtherDevice},
    {"a device's CR alone is an empty reply", {line("\r")}, none, "", {128}, HandleKind::OtherDevice},
    {"a device's read without a line end loses its last two bytes",
     {line("abcd")},
     "ab",
     "",
     {128},
     HandleKind::OtherDevice},
    {"end of file is an empty reply", {no_bytes(fake::ReadStep::Kind::EndOfFile)}, none, "", {128}},
    {"a failed read is an empty reply", {no_bytes(fake::ReadStep::Kind::Failure)}, none, "", {128}},
};

using PauseTest = ProgramTest;

TEST_F(PauseTest, ReplyFromAConsole) {
  for (HandleKind out : {HandleKind::Terminal, HandleKind::RegularFile}) {
    for (const ConsoleReplyCase& c : console_reply_cases) {
      SCOPED_TRACE(std::string(c.name) + (out == HandleKind::Terminal ? "" : ", output redirected"));
      restart();
      set_kinds(c.in, out);
      unit::install_recording_interpreter(3);
      for (const fake::ReadStep& step : c.reads) fake::state().reads.push_back(step);
      create_console_units();
      pause();
      EXPECT_EQ(unit::output_requests(), std::vector<std::string>{message + "\r\n"});  // one request
      EXPECT_EQ(fake::state().read_capacities, c.requests);
      EXPECT_EQ(unit::started_commands(), runs_of(c.command));
      // The rest of the line is gone before the command starts.
      for (const fake::SpawnCall& call : fake::state().spawns) EXPECT_EQ(call.reads_made, c.requests.size());
      std::string unread;
      for (const fake::ReadStep& step : fake::state().reads) unread += step.bytes;
      EXPECT_EQ(unread, c.left_unread);
      EXPECT_EQ(err(), "");
    }
  }
}

struct RedirectedReplyCase {
  const char* name;
  std::string same_read;              // read together with the last element's line "5\n"
  std::vector<fake::ReadStep> later;  // the reads after that one
  std::string command;
  std::string report;
  char next;  // the byte the input continues with after the reply, 0 for none
};

const std::string end_of_file_report = matris_test::write_error(6501);
const std::string read_failure_report = matris_test::write_error(6500);

const RedirectedReplyCase redirected_reply_cases[] = {
    {"the line after the last element", "ver\nZ", {}, "ver", "", 'Z'},
    {"reply in a later read", "", {line("ver\nZ")}, "ver", "", 'Z'},
    {"last line without a line end", "ver", {}, "ver", "", 0},
    {"trailing blanks and tabs removed", "ver \t \nZ", {}, "ver", "", 'Z'},
    {"CR ends the reply and one more byte is taken", "dir\rQZ\n", {}, "dir", "", 'Z'},
    {"CR LF", "dir\r\nZ", {}, "dir", "", 'Z'},
    {"empty line", "\nZ", {}, none, "", 'Z'},
    {"one character", "x\nZ", {}, none, "", 'Z'},
    {"more than 128 bytes keep 128", "", {line(long_line + "\nZ")}, long_line.substr(0, 128), "", 'Z'},
    {"end of file", "", {}, none, end_of_file_report, 0},
    {"Ctrl+Z third from the end of a read", "", {line("\x1a\r\n")}, none, end_of_file_report, 0},
    {"read failure", "", {{fake::ReadStep::Kind::Failure, {}}}, none, read_failure_report, 0},
    // Only a console read is cut short by an interrupt: elsewhere an aborted
    // read is a failed one, not made again.
    {"aborted read", "", {aborted, line("ver\n")}, none, read_failure_report, 0},
};

TEST_F(PauseTest, ReplyFromRedirectedInput) {
  for (const RedirectedReplyCase& c : redirected_reply_cases) {
    SCOPED_TRACE(c.name);
    restart();
    set_kinds(HandleKind::RegularFile, HandleKind::Terminal);
    unit::install_recording_interpreter(3);
    fake::queue_bytes("5\n" + c.same_read);
    for (const fake::ReadStep& step : c.later) fake::state().reads.push_back(step);
    create_console_units();
    // The last element and the last product row come before the pause.
    std::int32_t element = 0;
    read_integer_statement(element);
    ASSERT_EQ(element, 5);
    ListWriter writer;
    writer.begin();
    writer.put_characters("row", 3);
    writer.finish();

    if (!c.report.empty()) {
      EXPECT_EQ(status_of([] { pause(); }), 1);
      EXPECT_EQ(err(), c.report);
    } else {
      pause();
      EXPECT_EQ(err(), "");
      if (c.next != 0) {
        EXPECT_EQ(next_input_char(*console_unit), c.next);
      }
    }
    EXPECT_EQ(out(), "row\r\n" + message + "\r\n");
    EXPECT_EQ(unit::started_commands(), runs_of(c.command));
  }
}

TEST_F(PauseTest, CopyOfTheMessageCannotBeObtained) {
  set_kinds(HandleKind::Terminal, HandleKind::Terminal);
  create_console_units();
  fake::state().failing_allocations.insert(fake::state().allocations);
  EXPECT_EQ(status_of([] { pause(); }), 1);
  EXPECT_EQ(err(), matris_test::report(6700, matris_test::Kind::None));
  EXPECT_EQ(out(), "");
  EXPECT_TRUE(fake::state().read_capacities.empty());
}

TEST_F(PauseTest, CommandStatusDoesNotBecomeTheProgramStatus) {
  set_kinds(HandleKind::RegularFile, HandleKind::RegularFile);
  unit::install_recording_interpreter(3);
  fake::queue_bytes("1\n2\n3\n4\n5\n6\n7\n8\nver\n");
  EXPECT_EQ(run_program(), 0);
  EXPECT_EQ(unit::started_commands(), unit::recorder_runs({"ver"}));
  const std::string o = out();
  const std::string ending = matris_test::kReferenceRow2 + matris_test::kPauseMessage + matris_test::kFinalLineEnd;
  ASSERT_GE(o.size(), ending.size());
  EXPECT_EQ(o.substr(o.size() - ending.size()), ending);
}

struct ShellCase {
  const char* name;
  bool windows;
  bool nt;
  std::vector<std::string> environment;  // "name=value" entries
  std::set<std::string> files;
  std::map<std::string, SpawnResult> results;  // by resolved path; others fail as Other
  std::vector<std::string> checks;             // the files looked for, in order
  std::vector<unit::Started> spawns;
  SpawnResult result;
  std::set<std::string> directories = {};  // exist where a program file would be
  std::size_t longest_path = 0;            // the platform's limit; 0 keeps the fake's own
};

const SpawnResult ran_0 = {SpawnFailure::None, 0};
const SpawnResult not_found = {SpawnFailure::NotFound, 0};
const SpawnResult denied = {SpawnFailure::AccessDenied, 0};
const SpawnResult other = {SpawnFailure::Other, 0};
const std::string windows_path = "C:\\bin;D:\\tools\\;E:/x/;F:\\last";

const ShellCase shell_cases[] = {
    {"COMSPEC runs with its switch",
     false,
     true,
     {"COMSPEC=/opt/rec"},
     {"/opt/rec"},
     {{"/opt/rec", {SpawnFailure::None, 3}}},
     {"/opt/rec"},
     {{"/opt/rec", "/opt/rec", "-c", "dir"}},
     {SpawnFailure::None, 3}},
    {"COMSPEC not found: the default is used as it stands",
     false,
     true,
     {"COMSPEC=/opt/none", "PATH=/usr/bin:/bin"},
     {"/bin/sh"},
     {{"/bin/sh", ran_0}},
     {"/opt/none", "/bin/sh"},
     {{"/bin/sh", "/bin/sh", "-c", "dir"}},
     ran_0},
    {"COMSPEC refused: the default is used",
     false,
     true,
     {"COMSPEC=/opt/rec"},
     {"/opt/rec", "/bin/sh"},
     {{"/opt/rec", denied}, {"/bin/sh", ran_0}},
     {"/opt/rec", "/bin/sh"},
     {{"/opt/rec", "/opt/rec", "-c", "dir"}, {"/bin/sh", "/bin/sh", "-c", "dir"}},
     ran_0},
    {"COMSPEC failing otherwise: nothing more is tried",
     false,
     true,
     {"COMSPEC=/opt/rec"},
     {"/opt/rec", "/bin/sh"},
     {},
     {"/opt/rec"},
     {{"/opt/rec", "/opt/rec", "-c", "dir"}},
     other},
    {"COMSPEC without a separator is relative",
     false,
     true,
     {"COMSPEC=rec"},
     {"./rec"},
     {{"./rec", ran_0}},
     {"./rec"},
     {{"./rec", "rec", "-c", "dir"}},
     ran_0},
    {"missing default is not searched in PATH",
     false,
     true,
     {"PATH=/usr/bin:/bin"},
     {"/usr/bin//bin/sh", "/usr/bin/bin/sh"},
     {},
     {"/bin/sh"},
     {},
     not_found},
    {"cmd.exe: current directory, then PATH in order",
     true,
     true,
     {"PATH=" + windows_path},
     {},
     {},
     {".\\cmd.exe", "C:\\bin\\cmd.exe", "D:\\tools\\cmd.exe", "E:/x/cmd.exe", "F:\\last\\cmd.exe"},
     {},
     not_found},
    {"the search stops at the first success",
     true,
     true,
     {"PATH=" + windows_path},
     {"D:\\tools\\cmd.exe", "F:\\last\\cmd.exe"},
     {{"D:\\tools\\cmd.exe", ran_0}},
     {".\\cmd.exe", "C:\\bin\\cmd.exe", "D:\\tools\\cmd.exe"},
     {{"D:\\tools\\cmd.exe", "cmd.exe", "/c", "dir"}},
     ran_0},
    {"the search stops at a failure other than not found",
     true,
     true,
     {"PATH=" + windows_path},
     {"D:\\tools\\cmd.exe", "F:\\last\\cmd.exe"},
     {{"D:\\tools\\cmd.exe", denied}},
     {".\\cmd.exe", "C:\\bin\\cmd.exe", "D:\\tools\\cmd.exe"},
     {{"D:\\tools\\cmd.exe", "cmd.exe", "/c", "dir"}},
     denied},
    {"a failure in the current directory stops the search",
     true,
     true,
     {"PATH=" + windows_path},
     {".\\cmd.exe", "C:\\bin\\cmd.exe"},
     {},
     {".\\cmd.exe"},
     {{".\\cmd.exe", "cmd.exe", "/c", "dir"}},
     other},
    {"not NT: command.com",
     true,
     false,
     {"PATH=C:\\dos"},
     {},
     {},
     {".\\command.com", "C:\\dos\\command.com"},
     {},
     not_found},
    {"PATH unset: the current directory only", true, true, {}, {}, {}, {".\\cmd.exe"}, {}, not_found},
    {"COMSPEC without extension: .com .exe .bat .cmd in order",
     true,
     true,
     {"COMSPEC=C:\\tools\\shell"},
     {"C:\\tools\\shell.bat", "C:\\tools\\shell.cmd"},
     {{"C:\\tools\\shell.bat", {SpawnFailure::None, 7}}},
     {"C:\\tools\\shell.com", "C:\\tools\\shell.exe", "C:\\tools\\shell.bat"},
     {{"C:\\tools\\shell.bat", "C:\\tools\\shell", "/c", "dir"}},
     {SpawnFailure::None, 7}},
    {"COMSPEC without extension not found: the default is searched",
     true,
     true,
     {"COMSPEC=C:\\tools\\shell"},
     {".\\cmd.exe"},
     {{".\\cmd.exe", ran_0}},
     {"C:\\tools\\shell.com", "C:\\tools\\shell.exe", "C:\\tools\\shell.bat", "C:\\tools\\shell.cmd", ".\\cmd.exe"},
     {{".\\cmd.exe", "cmd.exe", "/c", "dir"}},
     ran_0},
    {"relative COMSPEC with a dot",
     true,
     true,
     {"COMSPEC=sh.exe"},
     {".\\sh.exe"},
     {{".\\sh.exe", ran_0}},
     {".\\sh.exe"},
     {{".\\sh.exe", "sh.exe", "/c", "dir"}},
     ran_0},
    {"a directory with the first extension gives way to the next",
     true,
     true,
     {"COMSPEC=C:\\tools\\shell"},
     {"C:\\tools\\shell.exe"},
     {{"C:\\tools\\shell.exe", ran_0}},
     {"C:\\tools\\shell.com", "C:\\tools\\shell.exe"},
     {{"C:\\tools\\shell.exe", "C:\\tools\\shell", "/c", "dir"}},
     ran_0,
     {"C:\\tools\\shell.com"}},
    {"a directory cmd.exe in the current directory: PATH is searched",
     true,
     true,
     {"PATH=C:\\bin"},
     {"C:\\bin\\cmd.exe"},
     {{"C:\\bin\\cmd.exe", ran_0}},
     {".\\cmd.exe", "C:\\bin\\cmd.exe"},
     {{"C:\\bin\\cmd.exe", "cmd.exe", "/c", "dir"}},
     ran_0,
     {".\\cmd.exe"}},
    {"a path of the longest length is looked for",
     false,
     true,
     {"COMSPEC=/opt/abcdefg"},
     {"/opt/abcdefg"},
     {{"/opt/abcdefg", ran_0}},
     {"/opt/abcdefg"},
     {{"/opt/abcdefg", "/opt/abcdefg", "-c", "dir"}},
     ran_0,
     {},
     12},
    {"a path one byte longer is not found and never looked for",
     false,
     true,
     {"COMSPEC=/opt/abcdefgh"},
     {"/opt/abcdefgh", "/bin/sh"},
     {{"/bin/sh", ran_0}},
     {"/bin/sh"},
     {{"/bin/sh", "/bin/sh", "-c", "dir"}},
     ran_0,
     {},
     12},
    {"an extension that makes the path too long is skipped",
     true,
     true,
     {"COMSPEC=C:\\t\\shell", "PATH=C:\\b"},
     {"C:\\t\\shell.com", "C:\\b\\cmd.exe"},
     {{"C:\\b\\cmd.exe", ran_0}},
     {".\\cmd.exe", "C:\\b\\cmd.exe"},
     {{"C:\\b\\cmd.exe", "cmd.exe", "/c", "dir"}},
     ran_0,
     {},
     12},
    {"a PATH directory that makes the path too long is passed over",
     true,
     true,
     {"PATH=C:\\far\\too\\long;C:\\b"},
     {"C:\\b\\cmd.exe"},
     {{"C:\\b\\cmd.exe", ran_0}},
     {".\\cmd.exe", "C:\\b\\cmd.exe"},
     {{"C:\\b\\cmd.exe", "cmd.exe", "/c", "dir"}},
     ran_0,
     {},
     12},
};

// The system as the case has it, on a fake back end just reset.
void arrange(const ShellCase& c) {
  if (c.windows)
    fake::state().conventions = platform::windows_shell_conventions(fake::state().conventions.longest_path);
  os_is_nt_family = c.nt;
  fake::state().environment = c.environment;
  fake::state().existing_files = c.files;
  fake::state().spawn_results = c.results;
  fake::state().directories = c.directories;
  if (c.longest_path != 0) fake::state().conventions.longest_path = c.longest_path;
}

TEST_F(PauseTest, FindingAndRunningTheInterpreter) {
  for (const ShellCase& c : shell_cases) {
    SCOPED_TRACE(c.name);
    restart();
    arrange(c);

    SpawnResult result = run_shell_command("dir");
    EXPECT_EQ(fake::state().existence_checks, c.checks);
    EXPECT_EQ(unit::started_commands(), c.spawns);
    EXPECT_EQ(result.failure, c.result.failure);
    if (c.result.failure == SpawnFailure::None) {
      EXPECT_EQ(result.exit_code, c.result.exit_code);
    }
  }
}

// Every case again on a thread whose stack is 24 KiB, as small as a caller's
// stack limit may leave the program: the search, the PATH search of
// several directories included, puts no path buffer on the stack. The number
// of cases that went otherwise than on the test's own stack.
void* run_cases_on_this_stack(void* mismatches) {
  for (const ShellCase& c : shell_cases) {
    fake::reset();
    reset_process_state();
    arrange(c);
    SpawnResult result = run_shell_command("dir");
    const bool as_expected = fake::state().existence_checks == c.checks && unit::started_commands() == c.spawns &&
                             result.failure == c.result.failure;
    if (!as_expected) *static_cast<int*>(mismatches) += 1;
  }
  return nullptr;
}

// A stack overflow kills the child process in which the thread runs.
[[noreturn]] void run_cases_on_a_small_stack() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int mismatches = 0;
  pthread_t thread{};
  if (pthread_attr_setstacksize(&attributes, 24 * 1024) != 0 ||
      pthread_create(&thread, &attributes, run_cases_on_this_stack, &mismatches) != 0) {
    std::_Exit(2);
  }
  pthread_join(thread, nullptr);
  std::_Exit(mismatches == 0 ? 0 : 1);
}

TEST_F(PauseTest, InterpreterSearchFitsInASmallStack) {
  EXPECT_EXIT(run_cases_on_a_small_stack(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
