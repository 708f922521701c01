# GoogleTest for the tests: in a native build the installed library
# (libgtest-dev); in a cross build the sources that package ships in
# /usr/src/googletest, built with the cross compiler. Without it the build
# still configures: MATRIS_HAS_GTEST is OFF and the tests that need it report
# themselves skipped, naming the package.
set(MATRIS_HAS_GTEST OFF)
set(MATRIS_GTEST_SOURCE /usr/src/googletest CACHE PATH "The GoogleTest sources that a cross build compiles")
if(CMAKE_CROSSCOMPILING)
  if(EXISTS ${MATRIS_GTEST_SOURCE}/CMakeLists.txt)
    set(BUILD_GMOCK OFF CACHE BOOL "")
    set(INSTALL_GTEST OFF CACHE BOOL "")
    add_subdirectory(${MATRIS_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # GoogleTest's own build names its targets GTest::... from 1.11 on.
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
    set(MATRIS_HAS_GTEST ON)
  endif()
else()
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(MATRIS_HAS_GTEST ON)
  endif()
endif()
if(MATRIS_HAS_GTEST)
  include(GoogleTest)
else()
  message(STATUS "GoogleTest not found (Debian package libgtest-dev): the tests that need it are skipped")
endif()
