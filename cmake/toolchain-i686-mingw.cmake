# Cross build of matris.exe for 32-bit Windows with Debian's mingw-w64
# toolchain (package g++-mingw-w64-i686):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake
#   cmake --build build-win32
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MATRIS_MINGW_PREFIX i686-w64-mingw32)

# The host's flags in the environment (a packager's CXXFLAGS, or LDFLAGS such
# as -Wl,-z,relro, which this linker rejects) are not for this compiler: the
# cross build takes none of them and sets its own below.
foreach(variable CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  unset(ENV{${variable}})
endforeach()

# The win32-thread variant first: the program has one thread, and this
# variant links statically without pulling in libwinpthread.
find_program(CMAKE_CXX_COMPILER
  NAMES ${MATRIS_MINGW_PREFIX}-g++-win32 ${MATRIS_MINGW_PREFIX}-g++ ${MATRIS_MINGW_PREFIX}-g++-posix
  REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MATRIS_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MATRIS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A console program (not a GUI one) for the i386 machine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mconsole")
