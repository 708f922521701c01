// Shared pieces of the tests of matris.exe under Wine (windows_*_test.cpp):
// the fixture that skips where Wine does not run the program, the runs
// through handle_launcher.exe and the runs at Wine's console.
//
// These tests need MATRIS_LAUNCHER=wine (cmake/run_e2e_under_wine.sh sets it,
// with MATRIS_WINDOWS_RECORDER naming command_line_recorder.exe and
// MATRIS_WINDOWS_LAUNCHER handle_launcher.exe); without it they are skipped.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

#ifndef MATRIS_DEFAULT_PROGRAM
#define MATRIS_DEFAULT_PROGRAM ""
#endif

namespace matris_e2e {

// The Linux program of this build, which the Windows tests compare
// matris.exe with; empty when the tests were built without it.
inline std::string linux_program() { return MATRIS_DEFAULT_PROGRAM; }

// A test of matris.exe over a table of cases, skipped where Wine does not
// run the program.
template <typename Case>
class UnderWine : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!under_wine()) GTEST_SKIP() << "matris.exe runs only under Wine: set MATRIS_LAUNCHER=wine";
  }
};

// Every "{dir}" of `text` replaced by `dir`.
inline std::string with_dir(std::string text, const std::string& dir) {
  const std::string token = "{dir}";
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + dir.size())) {
    text.replace(at, token.size(), dir);
  }
  return text;
}

// handle_launcher.exe, which starts a program with standard handles of its
// choosing (see the launcher).
inline std::string launcher_exe() {
  const char* path = std::getenv("MATRIS_WINDOWS_LAUNCHER");
  return path ? path : "";
}

// A run of matris.exe started by handle_launcher.exe with the launcher's
// arguments `in_mode` and `out_mode` and then `more`.
inline std::vector<std::string> launched_command(const std::string& in_mode, const std::string& out_mode,
                                                 const std::vector<std::string>& more = {}) {
  std::vector<std::string> command = program_command();
  const std::string program = windows_path(command.back());
  command.back() = launcher_exe();
  command.insert(command.end(), {in_mode, out_mode, program});
  command.insert(command.end(), more.begin(), more.end());
  return command;
}

// Typing starts once the first prompt shows: the program then waits in a read.
inline const std::string kFirstPromptShown = prompt(1, 1);

// A run at Wine's console in `dir`: each of `typed_lines` and Enter, which is
// CR there, typed once the first prompt shows.
inline RunRequest console_request(const TempDir& dir, const std::vector<std::string>& typed_lines, Env env = {}) {
  RunRequest req = in_dir(request(StdinKind::Terminal, StdoutKind::Terminal, {InputChunk{"", kFirstPromptShown}}), dir,
                          std::move(env));
  req.terminal = TerminalSetting::Raw;
  for (const std::string& line : typed_lines) req.input.push_back(InputChunk{line + "\r", ""});
  return req;
}

// What Wine's console shows of `bytes`: the text without its escape
// sequences, CRs and the blanks at the end of a line. Wine's console draws
// with escape sequences of its own, and draws a line from its screen
// buffer, where trailing blanks cannot be told from empty cells: it leaves
// them out.
inline std::string visible_text(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char ch = bytes[i];
    if (ch == '\x1b' && i + 1 < bytes.size()) {
      const char kind = bytes[++i];
      if (kind == '[') {  // CSI: parameters up to a final byte from @ to ~
        while (i + 1 < bytes.size() && !(bytes[i + 1] >= '@' && bytes[i + 1] <= '~')) ++i;
        ++i;
      } else if (kind == ']') {  // OSC: up to BEL or ESC backslash
        while (i + 1 < bytes.size() && bytes[i + 1] != '\x07' && bytes[i + 1] != '\x1b') ++i;
        ++i;
        if (i < bytes.size() && bytes[i] == '\x1b') ++i;
      }
      continue;
    }
    if (ch == '\n') {
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    if (ch != '\r') text += ch;
  }
  return text;
}

// `text` and Enter typed once the pause message shows.
inline void type_at_pause(RunRequest& req, const std::string& text) {
  req.input.push_back(InputChunk{text + "\r", kPauseText});
}

}  // namespace matris_e2e
