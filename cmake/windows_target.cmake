# The Windows target, built and tested from the Linux build.
#
# Included from the top-level CMakeLists.txt of a native build. When the
# mingw-w64 cross compiler is installed, matris.exe is cross-built in
# <build>/win32/matris.exe, together with the end-to-end tests' stand-in for a
# command interpreter, <build>/win32-tests/command_line_recorder.exe, and the
# launcher that hands it standard handles a Unix parent cannot make,
# <build>/win32-tests/handle_launcher.exe. When Wine
# is installed as well, the CTest tests of the label `windows` run the
# end-to-end tests against matris.exe under Wine (cmake/run_e2e_under_wine.sh),
# a few suites each, and `windows_transfer_table` the back end against
# scripted system answers (cmake/windows_transfer_table.cmake), all in one
# Wine prefix made by a fixture. When either is missing, one test
# `windows_e2e` is registered instead and reports itself skipped (CTest shows
# "Skipped" and the reason); with MATRIS_REQUIRE_WINDOWS=1 in the environment
# of the configuration, it fails instead.

# MATRIS_WINDOWS=OFF leaves the Windows target out altogether (builds whose
# checks do not reach matris.exe: the sanitizers, the clang build kinds).
option(MATRIS_WINDOWS "Cross-build matris.exe and its tests when mingw-w64 is installed" ON)
if(NOT MATRIS_WINDOWS)
  return()
endif()

include(ExternalProject)

find_program(MATRIS_MINGW_CXX NAMES i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++)
find_program(MATRIS_WINE NAMES wine)
find_program(MATRIS_WINESERVER NAMES wineserver)
set(MATRIS_EXE ${CMAKE_BINARY_DIR}/win32/matris.exe)
set(MATRIS_WINDOWS_RECORDER ${CMAKE_BINARY_DIR}/win32-tests/command_line_recorder.exe)
set(MATRIS_WINDOWS_LAUNCHER ${CMAKE_BINARY_DIR}/win32-tests/handle_launcher.exe)

if(MATRIS_MINGW_CXX)
  # The cross build takes none of the host's flags (the toolchain file clears
  # CFLAGS, CXXFLAGS, CPPFLAGS and LDFLAGS and sets its own) and no tests. A
  # build kind of no flags of its own (None, a packager's, whose flags come
  # from the environment) would leave matris.exe unoptimised: it is a
  # Release build then.
  set(windows_build_type ${CMAKE_BUILD_TYPE})
  if(windows_build_type STREQUAL "" OR windows_build_type STREQUAL "None")
    set(windows_build_type Release)
  endif()
  ExternalProject_Add(matris_win32
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/win32
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-i686-mingw.cmake
      -DCMAKE_BUILD_TYPE=${windows_build_type}
      -DBUILD_TESTING=OFF
      -DMATRIS_WERROR=${MATRIS_WERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${MATRIS_EXE})
endif()

# A test program of one source file, cross-compiled on its own into
# win32-tests/; further arguments go to the compiler, and DEPENDS names files
# beyond the source that it is built from.
function(matris_cross_compile_test_program exe source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  get_filename_component(name ${exe} NAME)
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/win32-tests
    COMMAND ${MATRIS_MINGW_CXX} -std=c++20 -O2 ${MATRIS_WARNING_FLAGS} -mconsole -static
            ${arg_UNPARSED_ARGUMENTS} ${source} -o ${exe}
    DEPENDS ${source} ${arg_DEPENDS}
    COMMENT "Cross-compiling ${name}"
    VERBATIM)
endfunction()

if(MATRIS_MINGW_CXX AND MATRIS_TESTS)
  set(windows_tests ${PROJECT_SOURCE_DIR}/tests/e2e/windows)
  matris_cross_compile_test_program(${MATRIS_WINDOWS_RECORDER} ${windows_tests}/command_line_recorder.cpp)
  matris_cross_compile_test_program(${MATRIS_WINDOWS_LAUNCHER} ${windows_tests}/handle_launcher.cpp)
  # The Win32 back end's sorting of write errors, shown by a program that
  # is built with the back end's source of it.
  set(write_failures_exe ${CMAKE_BINARY_DIR}/win32-tests/write_failure_names.exe)
  set(system_errors ${PROJECT_SOURCE_DIR}/src/platform/win32/system_errors)
  matris_cross_compile_test_program(${write_failures_exe} ${windows_tests}/write_failure_names.cpp
    -I${PROJECT_SOURCE_DIR}/src ${system_errors}.cpp
    DEPENDS ${system_errors}.cpp ${system_errors}.h ${PROJECT_SOURCE_DIR}/src/platform/platform.h)
  add_custom_target(matris_win32_test_programs ALL
    DEPENDS ${MATRIS_WINDOWS_RECORDER} ${MATRIS_WINDOWS_LAUNCHER} ${write_failures_exe})
endif()

# matris_windows_missing(VAR): the Debian packages, of the cross compiler
# and of Wine, that the Windows tests lack here; empty when none.
function(matris_windows_missing var)
  set(missing "")
  if(NOT MATRIS_MINGW_CXX)
    list(APPEND missing g++-mingw-w64-i686)
  endif()
  if(NOT MATRIS_WINE OR NOT MATRIS_WINESERVER)
    # wine32 is the i386 architecture's (dpkg --add-architecture i386).
    list(APPEND missing wine wine32:i386)
  endif()
  set(${var} ${missing} PARENT_SCOPE)
endfunction()

# matris_skip_windows_test(NAME LABELS WHAT PACKAGE...): registers NAME as a
# test that reports itself skipped, since WHAT did not run for want of the
# Debian packages named; with MATRIS_REQUIRE_WINDOWS=1 in the environment of
# the configuration (a run that must cover Windows, .ci/run) it fails
# instead.
function(matris_skip_windows_test name labels what)
  list(LENGTH ARGN count)
  string(REPLACE ";" ", " packages "${ARGN}")
  if(count GREATER 1)
    set(why "${what} did not run (Debian packages ${packages})")
  else()
    set(why "${what} did not run (Debian package ${packages})")
  endif()
  if("$ENV{MATRIS_REQUIRE_WINDOWS}")
    matris_add_skipped_test(${name} "${labels}" "${why}" FAIL_INSTEAD)
    message(WARNING "MATRIS_REQUIRE_WINDOWS is set, but ${why}")
  else()
    matris_add_skipped_test(${name} "${labels}" "${why}")
  endif()
endfunction()

# One Wine prefix, made once by windows_wine_prefix and removed by
# windows_wine_prefix_removed, serves every test run under Wine: each that
# needs it requires the fixture wine_prefix and finds the prefix through the
# file MATRIS_WINE_RECORD (cmake/wine_prefix.sh).
set(MATRIS_WINE_RECORD ${CMAKE_BINARY_DIR}/wine-prefix-of-tests)
if(MATRIS_TESTS AND MATRIS_MINGW_CXX AND MATRIS_WINE AND MATRIS_WINESERVER)
  set(wine_runner sh ${PROJECT_SOURCE_DIR}/cmake/run_e2e_under_wine.sh)
  add_test(NAME windows_wine_prefix COMMAND ${wine_runner} setup ${MATRIS_WINE_RECORD})
  add_test(NAME windows_wine_prefix_removed COMMAND ${wine_runner} remove ${MATRIS_WINE_RECORD})
  set_tests_properties(windows_wine_prefix PROPERTIES LABELS "e2e;windows" TIMEOUT 300 FIXTURES_SETUP wine_prefix)
  set_tests_properties(windows_wine_prefix_removed PROPERTIES LABELS "e2e;windows" FIXTURES_CLEANUP wine_prefix)
endif()

# The back end's transfers against scripted system answers.
include(${PROJECT_SOURCE_DIR}/cmake/windows_transfer_table.cmake)

if(NOT MATRIS_TESTS)
  return()
endif()

if(MATRIS_MINGW_CXX AND MATRIS_WINE AND MATRIS_WINESERVER AND TARGET matris_e2e_tests)
  # The entries split the tests by suite, so that ctest -j runs them side by
  # side in the one prefix. Each entry: its name, then the gtest filter of its tests. The last entry
  # takes every Windows* test that no other names, so that a new suite runs
  # without being listed here.
  set(windows_entries
    windows_redirected "Redirected*:Handles*"
    windows_command_line "Windows/WindowsCommandLine.*:Windows/WindowsCmd.*"
    windows_console "Windows/WindowsConsole*:WindowsConsole*"
    windows_launched_handles "Windows/WindowsLaunchedHandles.*:WindowsMessagePipe.*"
    windows_handle_combinations "Windows/WindowsHandleCombinations.*"
    windows_parent_handles
      "Windows/WindowsCommandHandles.*:WindowsDetachedCommand.*:Windows/WindowsStdoutAndStderrOnOneFile.*"
    windows_late_client "Windows/WindowsLateClient.*")
  set(named "")
  foreach(part IN LISTS windows_entries)
    if(part MATCHES "^windows_")
      set(entry ${part})
      continue()
    endif()
    list(APPEND entries ${entry})
    set(filter_of_${entry} "${part}")
    string(APPEND named ":${part}")
  endforeach()
  list(APPEND entries windows_other)
  string(SUBSTRING "${named}" 1 -1 named)
  set(filter_of_windows_other "Windows*-${named}")
  foreach(entry IN LISTS entries)
    add_test(NAME ${entry}
      COMMAND ${wine_runner} run ${MATRIS_WINE_RECORD} $<TARGET_FILE:matris_e2e_tests> ${MATRIS_EXE} "${filter_of_${entry}}")
    set_tests_properties(${entry} PROPERTIES
      LABELS "e2e;windows"
      TIMEOUT 600
      FIXTURES_REQUIRED wine_prefix
      ENVIRONMENT "MATRIS_WINDOWS_RECORDER=${MATRIS_WINDOWS_RECORDER};MATRIS_WINDOWS_LAUNCHER=${MATRIS_WINDOWS_LAUNCHER}")
  endforeach()
  message(STATUS "Windows target: ${MATRIS_EXE}, tested under ${MATRIS_WINE}")
else()
  matris_windows_missing(missing)
  if(NOT TARGET matris_e2e_tests)
    list(APPEND missing libgtest-dev)
  endif()
  matris_skip_windows_test(windows_e2e "e2e;windows" "the Windows tests" ${missing})
  string(REPLACE ";" ", " missing "${missing}")
  if(MATRIS_MINGW_CXX)
    message(STATUS "Windows target: ${MATRIS_EXE}, not tested, missing: ${missing}")
  else()
    message(STATUS "Windows target: not built and not tested, missing: ${missing}")
  endif()
endif()

# The libraries matris.exe imports from (cmake/windows_imports.cmake).
find_program(MATRIS_MINGW_OBJDUMP NAMES i686-w64-mingw32-objdump)
if(MATRIS_MINGW_CXX AND MATRIS_MINGW_OBJDUMP)
  add_test(NAME windows_program_imports_only_kernel32_msvcrt_ntdll
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${MATRIS_MINGW_OBJDUMP} -DEXE=${MATRIS_EXE}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_imports.cmake)
  set_tests_properties(windows_program_imports_only_kernel32_msvcrt_ntdll PROPERTIES LABELS "windows")
endif()
