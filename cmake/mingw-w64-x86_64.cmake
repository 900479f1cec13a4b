# Cross-builds for 64-bit Windows with Debian's mingw-w64, posix-threads
# variant (the win32 variant has no std::thread). Everything is linked
# statically, so the programs need only the DLLs every Windows has.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# TORVALIN_WINDOWS_DEPS lists the install folders of the libraries built for
# Windows outside the system (libcurl, GoogleTest; scripts/windows-deps).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TORVALIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TORVALIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TORVALIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TORVALIN_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the mingw tree and the folders
# built for it, never from the Linux system; programs run on the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${TORVALIN_MINGW_TRIPLE} ${TORVALIN_WINDOWS_DEPS})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TORVALIN_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread inside the executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and test discovery run the Windows programs under Wine.
find_program(TORVALIN_WINE NAMES wine64 wine)
if(TORVALIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVALIN_WINE})
endif()
