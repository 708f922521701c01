# The common part of the cross builds for other Linux machines with Debian's
# cross compilers, included by toolchain-<triple>.cmake after it set
# MATRIS_CROSS_TRIPLE (e.g. s390x-linux-gnu), MATRIS_CROSS_PROCESSOR and
# MATRIS_CROSS_QEMU (the qemu-user program for the machine, e.g. qemu-s390x).
# When qemu-user is installed, the tests run under it: the test programs as
# CMAKE_CROSSCOMPILING_EMULATOR, the program that the end-to-end tests start
# through MATRIS_LAUNCHER (see .ci/cross).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${MATRIS_CROSS_PROCESSOR})

find_program(CMAKE_CXX_COMPILER NAMES ${MATRIS_CROSS_TRIPLE}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${MATRIS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(MATRIS_CROSS_EMULATOR NAMES ${MATRIS_CROSS_QEMU})
if(MATRIS_CROSS_EMULATOR)
  # -L: the machine's C library and loader, from the cross compiler's tree.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MATRIS_CROSS_EMULATOR} -L /usr/${MATRIS_CROSS_TRIPLE})
endif()
