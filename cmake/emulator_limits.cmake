# Under the emulator of a cross build (CMAKE_CROSSCOMPILING_EMULATOR, such as
# qemu-user) two things that the end-to-end tests check are the emulator's,
# not the program's. Each is shown by a probe program run under the emulator
# (cmake/probes/); only when the probe shows the limit do the tests that meet
# it leave out the one check that meets it (emulator_shows in e2e_support.h,
# from the build's definition MATRIS_E2E_EMULATOR_LIMITS), and the CTest test
# emulator_<probe> reports that check as skipped with the reason, or fails
# when one of its patterns names no test. Included after the target
# matris_e2e_tests; sets MATRIS_EMULATOR_LIMITS to the probes that showed
# their limit (empty without an emulator or when the probes pass).
set(MATRIS_EMULATOR_LIMITS "")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

# probe|the check left out|reason|gtest patterns (":" between them) of the
# tests that leave it out; a probe shows no limit when it exits with 0 and
# the run writes nothing. A new test whose check meets a limit asks
# emulator_shows and is added to its patterns.
set(limits
  "spawn_reports_exec_failure|the check that /bin/sh ran for a COMSPEC that is not executable|the emulator starts a child without sharing its memory (vfork emulated by fork), so posix_spawn cannot report that the interpreter could not be started|PosixComspec.UnusableInterpreterFallsBackToBinSh:Posix/PosixSmallStack.CommandRunsUnderTheLimit/ComspecNotExecutable"
  "quit_leaves_no_output|the check of an empty standard error after SIGQUIT|the emulator writes its own line on standard error when the program ends by SIGQUIT|Console/ConsoleInterrupt.KillsWithoutFinalLineEnd/CtrlBackslash*")
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
foreach(limit IN LISTS limits)
  string(REPLACE "|" ";" limit "${limit}")
  list(GET limit 0 probe)
  list(GET limit 1 check)
  list(GET limit 2 reason)
  list(GET limit 3 patterns)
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
  message(STATUS "Emulator probe ${probe}: status ${run_status}, output '${run_output}'; left out: ${check} of ${patterns}")
  list(APPEND MATRIS_EMULATOR_LIMITS ${probe})
  add_test(NAME emulator_${probe}
    COMMAND ${CMAKE_COMMAND} "-DTESTS=$<TARGET_FILE:matris_e2e_tests>" "-DEMULATOR=${emulator}"
            "-DPATTERNS=${patterns}" "-DWHY=${check} left out in ${patterns}: ${reason}"
            -P ${PROJECT_SOURCE_DIR}/cmake/emulator_left_out.cmake)
  set_tests_properties(emulator_${probe} PROPERTIES LABELS e2e SKIP_REGULAR_EXPRESSION "SKIPPED:")
endforeach()
