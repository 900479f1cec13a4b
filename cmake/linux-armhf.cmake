# Cross-builds for Debian's armhf (32-bit Raspberry Pi OS and the like) with
# crossbuild-essential-armhf, against the sysroot of scripts/arm-sysroot:
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armhf.cmake \
#     -DTORVALIN_SYSROOT="$(scripts/arm-sysroot armhf)" -DTORVALIN_BUILD_GUI=OFF
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TORVALIN_CROSS_TRIPLE arm-linux-gnueabihf)
set(TORVALIN_DEBIAN_ARCH armhf)
set(TORVALIN_QEMU_NAME qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# GCC notes that it passes some arguments differently since GCC 7.1; that
# matters only when linking code built by an older GCC, which nothing here
# does.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
