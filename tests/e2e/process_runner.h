// The runner of the built program (tests/support/program_runner.h) under the
// names the end-to-end tests use.
#pragma once

#include "program_runner.h"
#include "temp_dir.h"

namespace matris_e2e {

using matris_test::InputChunk;
using matris_test::program_command;
using matris_test::read_file;
using matris_test::run_matris;
using matris_test::RunRequest;
using matris_test::RunResult;
using matris_test::StderrKind;
using matris_test::StdinKind;
using matris_test::StdoutKind;
using matris_test::TempDir;
using matris_test::TerminalSetting;
using matris_test::write_file;

}  // namespace matris_e2e
