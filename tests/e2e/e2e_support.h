// Shared pieces of the end-to-end tests: typed input, run descriptions and
// the checks every run goes through, beside the expected bytes that every
// kind of test shares.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "expected_bytes.h"
#include "process_runner.h"

namespace matris_e2e {

// The expected bytes, the case names and the way cases show in messages.
using namespace matris_test;  // NOLINT(google-build-using-namespace)

// Lines joined with the Enter key (LF) after each.
inline std::string typed(const std::vector<std::string>& each_line) {
  std::string all;
  for (const auto& line : each_line) all += line + "\n";
  return all;
}

// What a recorder program left in its file: fields each ended by a zero
// byte; a last field without its zero byte is marked as such.
inline std::vector<std::string> recorded_fields(const std::string& path, bool* exists) {
  std::string bytes = read_file(path, exists);
  std::vector<std::string> fields;
  std::string field;
  for (char ch : bytes) {
    if (ch == '\0') {
      fields.push_back(field);
      field.clear();
    } else {
      field += ch;
    }
  }
  if (!field.empty()) fields.push_back(field + "<unterminated>");
  return fields;
}

inline std::vector<InputChunk> input_of(const std::string& bytes) { return {InputChunk{bytes, ""}}; }

inline const char* stdin_name(StdinKind k) {
  switch (k) {
    case StdinKind::Terminal: return "terminal";
    case StdinKind::File: return "file";
    case StdinKind::Pipe: return "pipe";
    case StdinKind::DevNull: return "/dev/null";
    case StdinKind::Closed: return "closed";
    case StdinKind::WriteOnlyFile: return "write-only file";
  }
  return "?";
}

inline const char* stdout_name(StdoutKind k) {
  switch (k) {
    case StdoutKind::Terminal: return "terminal";
    case StdoutKind::SecondTerminal: return "second terminal";
    case StdoutKind::File: return "file";
    case StdoutKind::Pipe: return "pipe";
    case StdoutKind::DevNull: return "/dev/null";
    case StdoutKind::DevFull: return "/dev/full";
    case StdoutKind::Closed: return "closed";
    case StdoutKind::ReadOnlyFile: return "read-only file";
    case StdoutKind::WidowedPipe: return "pipe without reader";
  }
  return "?";
}

inline std::string describe(const RunResult& r) {
  std::string d;
  if (!r.setup_error.empty()) d += "runner failed: " + r.setup_error + "; ";
  if (r.timed_out) d += "timed out; ";
  if (r.exited) d += "exit code " + std::to_string(r.exit_code);
  if (r.signaled) d += "killed by signal " + std::to_string(r.signal);
  return d;
}

// The run happened, ended by itself, and exited with `code`.
inline void expect_exit(const RunResult& r, int code) {
  ASSERT_TRUE(r.setup_error.empty()) << r.setup_error;
  EXPECT_FALSE(r.timed_out) << describe(r);
  EXPECT_TRUE(r.exited) << describe(r);
  EXPECT_EQ(r.exit_code, code) << describe(r);
}

}  // namespace matris_e2e
