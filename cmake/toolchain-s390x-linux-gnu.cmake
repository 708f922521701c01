# Cross build for 64-bit big-endian IBM Z (Debian's s390x) with
# g++-s390x-linux-gnu, tested under qemu-user:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x-linux-gnu.cmake
set(MATRIS_CROSS_TRIPLE s390x-linux-gnu)
set(MATRIS_CROSS_PROCESSOR s390x)
set(MATRIS_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross.cmake)
