# matris_host_test_program(TARGET SOURCE OUTPUT_VARIABLE): a helper program of
# the end-to-end tests that the program under test starts (or that starts
# it), built for the machine the tests run on: in a native build an
# executable target; in a cross build a program compiled by the build
# machine's own compiler, since the emulator runs only the programs started
# under it, and a program that the emulated program starts runs natively.
# Sets OUTPUT_VARIABLE to the program's path (a generator expression).
function(matris_host_test_program target source output_variable)
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(${target} ${source})
    target_compile_features(${target} PRIVATE cxx_std_20)
    target_link_libraries(${target} PRIVATE matris_warnings)
    set(${output_variable} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  find_program(MATRIS_HOST_CXX NAMES c++ g++ REQUIRED)
  set(program ${CMAKE_CURRENT_BINARY_DIR}/${target})
  add_custom_command(
    OUTPUT ${program}
    COMMAND ${MATRIS_HOST_CXX} -std=c++20 -O2 ${MATRIS_WARNING_FLAGS} ${CMAKE_CURRENT_SOURCE_DIR}/${source} -o ${program}
    DEPENDS ${source}
    COMMENT "Compiling ${target} for the build machine"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${program})
  set(${output_variable} "${program}" PARENT_SCOPE)
endfunction()
