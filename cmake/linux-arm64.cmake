# Cross-builds for Debian's arm64 (64-bit Raspberry Pi OS and the like) with
# crossbuild-essential-arm64, against the sysroot of scripts/arm-sysroot:
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-arm64.cmake \
#     -DTORVALIN_SYSROOT="$(scripts/arm-sysroot arm64)" -DTORVALIN_BUILD_GUI=OFF
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TORVALIN_CROSS_TRIPLE aarch64-linux-gnu)
set(TORVALIN_DEBIAN_ARCH arm64)
set(TORVALIN_QEMU_NAME qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
