# Cross build for 32-bit ARM with hardware floating point (Debian's armhf)
# with g++-arm-linux-gnueabihf, tested under qemu-user:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm-linux-gnueabihf.cmake
set(MATRIS_CROSS_TRIPLE arm-linux-gnueabihf)
set(MATRIS_CROSS_PROCESSOR arm)
set(MATRIS_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-cross.cmake)
