# matris_add_skipped_test(NAME LABELS WHY): a test that cannot run here,
# registered all the same so that CTest shows it as skipped and the summary
# of `make test` (cmake/skipped_tests.cmake) names it with WHY, which ends
# in "(Debian package X)" when a package would run it. With FAIL_INSTEAD it
# fails with WHY (a run that must cover it).
function(matris_add_skipped_test name labels why)
  cmake_parse_arguments(PARSE_ARGV 3 arg "FAIL_INSTEAD" "" "")
  if(arg_FAIL_INSTEAD)
    add_test(NAME ${name} COMMAND sh -c "echo 'FAILED: ${why}'; exit 1")
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  else()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${why}")
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" SKIP_REGULAR_EXPRESSION "SKIPPED:")
  endif()
endfunction()
