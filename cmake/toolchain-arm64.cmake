# Cross build for 64-bit ARM Linux (Debian multiarch: the arm64 -dev packages sit beside
# the native ones under /usr/lib/aarch64-linux-gnu). Used by scripts/cross arm64.
set(SKYFRONT_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SKYFRONT_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
