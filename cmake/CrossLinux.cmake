# Shared part of the ARM toolchain files: Debian's cross compilers, multiarch libraries and
# user-mode qemu to run the test programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${SKYFRONT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SKYFRONT_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${SKYFRONT_CROSS_TRIPLE})

# No sysroot: multiarch keeps headers in /usr/include and libraries in
# /usr/lib/<triple>, which CMake searches through CMAKE_LIBRARY_ARCHITECTURE. Programs
# (javac, sqlite3, nm) are the build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads only the target architecture's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${SKYFRONT_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# qemu without -L: its default loader path is the multiarch one, so the loader and the C
# library come from the same libc6:<arch> package as every other library. With
# -L /usr/<triple> qemu paired the cross toolchain's own C library with the multiarch
# libpthread of another build, and the first pthread_create never returned.
find_program(SKYFRONT_QEMU ${SKYFRONT_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SKYFRONT_QEMU})
