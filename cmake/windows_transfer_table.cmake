# The Win32 back end's transfer routines and classification against
# scripted answers of the system (tests/win32/transfer_table.cpp): a test
# program cross-built from the back end's own sources with the scripted
# table of system calls (tests/win32/scripted_os_calls.cpp) in place of
# src/platform/win32/os_calls.cpp, and run under Wine as the CTest test
# `windows_transfer_table`. Included from cmake/windows_target.cmake, which
# has found the cross compiler and Wine; skipped as `windows_e2e` is when
# either is missing, and failed instead with MATRIS_REQUIRE_WINDOWS=1.

if(NOT MATRIS_TESTS)
  return()
endif()

set(transfer_table_exe ${CMAKE_BINARY_DIR}/win32-tests/transfer_table.exe)
if(MATRIS_MINGW_CXX)
  set(win32_sources "")
  foreach(name platform_win32 classify_handle console_input transfer_routines system_calls back_end_state system_errors)
    list(APPEND win32_sources ${PROJECT_SOURCE_DIR}/src/platform/win32/${name}.cpp)
  endforeach()
  file(GLOB win32_headers ${PROJECT_SOURCE_DIR}/src/platform/win32/*.h)
  set(scripted ${PROJECT_SOURCE_DIR}/tests/win32/scripted_os_calls)
  matris_cross_compile_test_program(${transfer_table_exe} ${PROJECT_SOURCE_DIR}/tests/win32/transfer_table.cpp
    -I${PROJECT_SOURCE_DIR}/src ${scripted}.cpp ${win32_sources}
    DEPENDS ${scripted}.cpp ${scripted}.h ${win32_sources} ${win32_headers}
            ${PROJECT_SOURCE_DIR}/src/platform/platform.h ${PROJECT_SOURCE_DIR}/src/platform/shell_conventions.h)
  add_custom_target(matris_win32_transfer_table ALL DEPENDS ${transfer_table_exe})
endif()

if(MATRIS_MINGW_CXX AND MATRIS_WINE AND MATRIS_WINESERVER)
  add_test(NAME windows_transfer_table
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run_program_under_wine.sh ${MATRIS_WINE_RECORD} ${transfer_table_exe})
  set_tests_properties(windows_transfer_table PROPERTIES LABELS "windows" TIMEOUT 300 FIXTURES_REQUIRED wine_prefix)
else()
  matris_windows_missing(missing)
  matris_skip_windows_test(windows_transfer_table "windows" "the Win32 transfer table" ${missing})
endif()
