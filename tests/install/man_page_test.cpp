// The manual page against the program: its DIAGNOSTICS section lists every
// report of the error table with its message and nothing else, its example
// report and its example screen are what the built program writes, and it
// has the sections a reader looks for.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expected_bytes.h"
#include "program_error_codes.h"
#include "program_runner.h"

namespace {

std::vector<std::string> man_page_lines() {
  std::ifstream file(MATRIS_MAN_PAGE);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The text that an input line of the page stands for: font changes, the
// zero-width escape and comments dropped, the named characters the page uses
// replaced by their ASCII forms. Macro lines become their arguments.
std::string text_of_escapes(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
      continue;
    }
    char c = line[++i];
    switch (c) {
      case '-': text += '-'; break;
      case 'e': text += '\\'; break;
      case '&': break;
      case ' ': text += ' '; break;
      case '"': return text;  // a comment runs to the end of the line
      case 'f':               // \fB, \f(CR or \f[CR]
        if (i + 1 < line.size() && line[i + 1] == '(') {
          i += 3;
        } else if (i + 1 < line.size() && line[i + 1] == '[') {
          i = line.find(']', i);
          if (i == std::string::npos) return text;
        } else {
          i += 1;
        }
        break;
      case '(': {  // a named character of two letters
        std::string name = line.substr(i + 1, 2);
        i += 2;
        if (name == "aq") {
          text += '\'';
        } else if (name == "dq" || name == "lq" || name == "rq") {
          text += '"';
        } else if (name == "ha") {
          text += '^';
        } else {
          text += '?';
        }
        break;
      }
      default: text += c; break;
    }
  }
  return text;
}

// The arguments of a macro line, quotes removed.
std::vector<std::string> macro_arguments(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t i = line.find_first_of(" \t");
  while (i != std::string::npos && i < line.size()) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) break;
    std::string argument;
    if (line[i] == '"') {
      std::size_t end = line.find('"', i + 1);
      argument = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? end : end + 1;
    } else {
      std::size_t end = line.find_first_of(" \t", i);
      argument = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// One line of the page as text: a font macro gives its arguments (joined
// with blanks for .B and .I, without for the alternating ones), every other
// request gives nothing.
std::string text_of_line(const std::string& line) {
  if (line.empty() || (line[0] != '.' && line[0] != '\'')) return text_of_escapes(line);
  std::string macro = line.substr(1, line.find_first_of(" \t") - 1);
  static const std::set<std::string> font_macros = {"B", "I", "BR", "RB", "BI", "IB", "IR", "RI", "SM", "SB"};
  if (font_macros.count(macro) == 0) return "";
  std::string joined;
  std::vector<std::string> arguments = macro_arguments(line);
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    if (k > 0 && macro.size() == 1) joined += ' ';
    joined += arguments[k];
  }
  return text_of_escapes(joined);
}

// The lines of section `name`, from its .SH line to the next one, exclusive.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> body;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.rfind(".SH", 0) == 0) {
      if (inside) break;
      std::vector<std::string> arguments = macro_arguments(line);
      std::string title;
      for (const std::string& word : arguments) title += (title.empty() ? "" : " ") + word;
      inside = title == name;
      continue;
    }
    if (inside) body.push_back(line);
  }
  return body;
}

// The tag lines of the .TP paragraphs of a section, as text.
std::vector<std::string> tags(const std::vector<std::string>& body) {
  std::vector<std::string> result;
  for (std::size_t k = 0; k + 1 < body.size(); ++k) {
    if (body[k].rfind(".TP", 0) == 0) result.push_back(text_of_line(body[k + 1]));
  }
  return result;
}

// The text lines of the .EX blocks of a section, one vector per block.
std::vector<std::vector<std::string>> examples(const std::vector<std::string>& body) {
  std::vector<std::vector<std::string>> blocks;
  bool inside = false;
  for (const std::string& line : body) {
    if (line.rfind(".EX", 0) == 0) {
      blocks.emplace_back();
      inside = true;
    } else if (line.rfind(".EE", 0) == 0) {
      inside = false;
    } else if (inside) {
      blocks.back().push_back(text_of_line(line));
    }
  }
  return blocks;
}

enum class Captured { Output, Error };

// Runs the built program with `input` in a file on standard input and
// captures standard output or standard error, the other one on /dev/null.
matris_test::RunResult run_program(const std::string& input, Captured captured) {
  matris_test::RunRequest request;
  request.in = matris_test::StdinKind::File;
  request.input = {{input, ""}};
  request.out = captured == Captured::Output ? matris_test::StdoutKind::Pipe : matris_test::StdoutKind::DevNull;
  matris_test::RunResult run = matris_test::run_matris(request);
  EXPECT_EQ(run.setup_error, "");
  EXPECT_TRUE(run.exited) << "timed out: " << run.timed_out;
  if (captured == Captured::Error) run.out = run.err;
  return run;
}

// Bytes written with CR LF line ends, as lines.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ManPage, IsThere) { EXPECT_FALSE(man_page_lines().empty()) << MATRIS_MAN_PAGE; }

TEST(ManPage, HasTheSectionsOfACommandPage) {
  std::vector<std::string> lines = man_page_lines();
  for (const char* name : {"NAME", "SYNOPSIS", "DESCRIPTION", "INPUT", "PAUSE", "EXIT STATUS", "DIAGNOSTICS",
                           "ENVIRONMENT", "EXAMPLES", "BUGS", "AUTHOR", "SEE ALSO"}) {
    EXPECT_FALSE(section(lines, name).empty()) << "no section " << name;
  }
}

TEST(ManPage, CarriesThePackageVersion) {
  std::vector<std::string> header;
  for (const std::string& line : man_page_lines()) {
    if (line.rfind(".TH ", 0) == 0) header = macro_arguments(line);
  }
  ASSERT_GE(header.size(), 4u) << "no complete .TH line";
  EXPECT_EQ(header[0], "MATRIS");
  EXPECT_EQ(header[1], "1");
  EXPECT_EQ(header[3], std::string("matris ") + MATRIS_VERSION);
}

TEST(ManPage, DiagnosticsListEveryReportWithItsMessage) {
  std::vector<std::string> diagnostics = tags(section(man_page_lines(), "DIAGNOSTICS"));
  for (RunErrorCode code : matris_test::program_error_codes()) {
    std::string number = std::to_string(static_cast<int>(code));
    std::string expected = number + "  " + run_error_message(code);
    bool listed = false;
    bool number_seen = false;
    for (const std::string& tag : diagnostics) {
      listed = listed || tag == expected;
      number_seen = number_seen || tag.rfind(number, 0) == 0;
    }
    EXPECT_TRUE(listed) << "DIAGNOSTICS has no entry \"" << expected << "\""
                        << (number_seen ? " (the number is there with another message)" : "");
  }
}

TEST(ManPage, DiagnosticsListNoOtherReport) {
  const std::vector<RunErrorCode> codes = matris_test::program_error_codes();
  std::set<std::string> known;
  for (RunErrorCode code : codes) {
    known.insert(std::to_string(static_cast<int>(code)) + "  " + run_error_message(code));
  }
  std::vector<std::string> diagnostics = tags(section(man_page_lines(), "DIAGNOSTICS"));
  EXPECT_EQ(diagnostics.size(), codes.size());
  for (const std::string& tag : diagnostics) EXPECT_EQ(known.count(tag), 1u) << "not in the table: " << tag;
}

TEST(ManPage, ExampleReportIsWhatTheProgramWrites) {
  std::vector<std::vector<std::string>> blocks = examples(section(man_page_lines(), "DIAGNOSTICS"));
  const std::vector<std::string>* example = nullptr;
  for (const auto& block : blocks) {
    if (joined(block).find("F6101: READ(CON)") != std::string::npos) example = &block;
  }
  ASSERT_NE(example, nullptr) << "no example report of 6101 in DIAGNOSTICS";
  matris_test::RunResult run = run_program("abc\n", Captured::Error);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(joined(crlf_lines(run.out)), joined(*example));
}

TEST(ManPage, ExampleScreenIsWhatTheProgramWrites) {
  std::vector<std::vector<std::string>> blocks = examples(section(man_page_lines(), "DESCRIPTION"));
  const std::vector<std::string>* screen = nullptr;
  for (const auto& block : blocks) {
    if (joined(block).find(matris_test::kProductTitle) != std::string::npos) screen = &block;
  }
  ASSERT_NE(screen, nullptr) << "no example screen in DESCRIPTION";
  // At a terminal the typed elements show on lines of their own; with
  // redirected input they do not, and the other lines stay as they are.
  std::vector<std::string> expected;
  std::string typed;
  static const std::regex typed_line("[1-8]");
  for (const std::string& line : *screen) {
    if (std::regex_match(line, typed_line)) {
      typed += line + "\n";
    } else {
      expected.push_back(line);
    }
  }
  ASSERT_EQ(typed, "1\n2\n3\n4\n5\n6\n7\n8\n");
  matris_test::RunResult run = run_program(typed + "\n", Captured::Output);
  EXPECT_EQ(run.exit_code, 0);
  expected.emplace_back("");  // the line end written when the program ends
  EXPECT_EQ(joined(crlf_lines(run.out)), joined(expected));
}

}  // namespace
