#include "program_fixture.h"

#include "conio/console_unit.h"
#include "dialogue/run_matrix_dialogue.h"
#include "process_reset.h"
#include "runtime/process_state.h"
#include "runtime/start_up.h"

void ProgramTest::SetUp() {
  fake::reset();
  reset_process_state();
}

void ProgramTest::TearDown() {
  // A test that stopped mid-run leaves its units behind; release them so that
  // the next test starts clean.
  if (!terminating) release_console_units();
}

void ProgramTest::set_kinds(platform::HandleKind stdin_kind, platform::HandleKind stdout_kind) {
  fake::state().stdin_kind = stdin_kind;
  fake::state().stdout_kind = stdout_kind;
}

std::int32_t ProgramTest::run_program() {
  return status_of([] { start_up(run_matrix_dialogue); });
}
