# Under the emulator of a cross build (CMAKE_CROSSCOMPILING_EMULATOR, such as
# qemu-user) two things that the end-to-end tests check are the emulator's,
# not the program's. Each is shown by a probe program run under the emulator
# (cmake/probes/); only when the probe shows the limit are the cases that meet
# it left out of the end-to-end tests, and each is registered as skipped with
# the reason. Sets MATRIS_EMULATOR_EXCLUDED to the gtest filter patterns left
# out (empty without an emulator or when the probes pass).
set(MATRIS_EMULATOR_EXCLUDED "")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

# probe|reason|gtest patterns (":" between them) of the cases that meet the
# limit; a probe shows no limit when it exits with 0 and the run writes
# nothing. A new case that meets a limit is added to its patterns.
set(limits
  "spawn_reports_exec_failure|the emulator starts a child without sharing its memory (vfork emulated by fork), so posix_spawn cannot report that the interpreter could not be started|PosixComspec.UnusableInterpreterFallsBackToBinSh:Posix/PosixSmallStack.CommandRunsUnderTheLimit/ComspecNotExecutable"
  "quit_leaves_no_output|the emulator writes its own line on standard error when the program ends by SIGQUIT|Console/ConsoleInterrupt.KillsWithoutFinalLineEnd/CtrlBackslash*")
foreach(limit IN LISTS limits)
  string(REPLACE "|" ";" limit "${limit}")
  list(GET limit 0 probe)
  list(GET limit 1 reason)
  list(GET limit 2 patterns)
  try_run(run_status compile_ok
    ${CMAKE_BINARY_DIR}/probes/${probe} ${PROJECT_SOURCE_DIR}/cmake/probes/${probe}.cpp
    RUN_OUTPUT_VARIABLE run_output)
  if(NOT compile_ok)
    message(FATAL_ERROR "The probe cmake/probes/${probe}.cpp does not compile")
  endif()
  if(run_status EQUAL 0 AND run_output STREQUAL "")
    continue()
  endif()
  string(STRIP "${run_output}" run_output)
  message(STATUS "Emulator probe ${probe}: status ${run_status}, output '${run_output}'; left out: ${patterns}")
  list(APPEND MATRIS_EMULATOR_EXCLUDED ${patterns})
  matris_add_skipped_test(emulator_${probe} e2e "${patterns}: ${reason}")
endforeach()
