# The part the arm toolchain files share: Debian's cross compilers for
# TORVALIN_CROSS_TRIPLE, with the libraries of TORVALIN_SYSROOT, a folder of
# Debian's own packages for that architecture (scripts/arm-sysroot). The
# compilers keep their own C library and headers; the sysroot adds the
# libraries, and runs the programs under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TORVALIN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TORVALIN_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TORVALIN_CROSS_TRIPLE})

if(NOT IS_DIRECTORY "${TORVALIN_SYSROOT}/usr/lib/${TORVALIN_CROSS_TRIPLE}")
  message(FATAL_ERROR "TORVALIN_SYSROOT (${TORVALIN_SYSROOT}) holds no "
                      "${TORVALIN_DEBIAN_ARCH} libraries: see scripts/arm-sysroot")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TORVALIN_SYSROOT)

# Libraries, headers and packages come from the sysroot, never from the
# host; programs (moc, scdoc, gzip) run on the host.
set(CMAKE_FIND_ROOT_PATH ${TORVALIN_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR}
    "${TORVALIN_SYSROOT}/usr/lib/${TORVALIN_CROSS_TRIPLE}/pkgconfig:${TORVALIN_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${TORVALIN_SYSROOT})

# Headers that Debian keeps per architecture (OpenSSL's configuration,
# which cpp-httplib's header includes) lie in the sysroot's multiarch
# folder, which the cross compilers do not search.
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${TORVALIN_SYSROOT}/usr/include/${TORVALIN_CROSS_TRIPLE}")

# Qt's programs that run while building (moc, uic) are the host's own
# (qt6-base-dev-tools); the sysroot of the window holds Qt's libraries.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR
    /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

# The libraries that libcurl itself needs are found in the sysroot too.
set(link_path
    "-Wl,-rpath-link,${TORVALIN_SYSROOT}/usr/lib/${TORVALIN_CROSS_TRIPLE}")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${link_path})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${link_path})

# Tests and test discovery run the programs under qemu-user, its dynamic
# loader and libraries from the sysroot (-L is QEMU_LD_PREFIX).
find_program(TORVALIN_QEMU ${TORVALIN_QEMU_NAME} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TORVALIN_QEMU} -L ${TORVALIN_SYSROOT})
