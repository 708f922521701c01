// A test fixture that runs the program, or pieces of it, over the fake back end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"

// Resets the fake back end and the process-wide state before each test.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts afresh, as for a new test: for each case of a table.
  void restart() {
    TearDown();
    SetUp();
  }

  // Chooses what the standard handles are: standard input's kind, and
  // standard output's (standard error's too).
  void set_kinds(platform::HandleKind stdin_kind, platform::HandleKind stdout_kind);

  // Runs the whole program and returns its exit status.
  std::int32_t run_program();

  // Runs `body`, which must end the process, and returns the status.
  template <typename Body>
  std::int32_t status_of(Body body) {
    try {
      body();
    } catch (const fake::ProcessExit& exit) {
      return exit.status;
    }
    ADD_FAILURE() << "the process did not end";
    return -1;
  }

  std::string out() const { return fake::written_to(platform::StdHandle::Output); }
  std::string err() const { return fake::written_to(platform::StdHandle::Error); }
};
