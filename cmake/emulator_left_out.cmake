# The test emulator_<probe> of cmake/emulator_limits.cmake: fails when a
# gtest pattern of PATTERNS (":" between them) names no test of TESTS, run
# under EMULATOR, and else reports WHY, the check left out, as skipped.
#   cmake -DTESTS=<e2e tests> -DEMULATOR=<command> -DPATTERNS=<a:b> -DWHY=<text> -P emulator_left_out.cmake
cmake_policy(VERSION 3.22)
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
string(REPLACE ":" ";" patterns "${PATTERNS}")
foreach(pattern IN LISTS patterns)
  execute_process(COMMAND ${emulator} "${TESTS}" --gtest_list_tests "--gtest_filter=${pattern}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT listing MATCHES "\n  [^ \n]")
    message(FATAL_ERROR "FAILED: the pattern ${pattern} names no end-to-end test")
  endif()
endforeach()
message("SKIPPED: ${WHY}")
