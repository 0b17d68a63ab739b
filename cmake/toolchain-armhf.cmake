# Cross build for 32-bit ARM Linux with hardware floating point (armhf user spaces on many
# TV boxes). Used by scripts/cross armhf.
set(SKYFRONT_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(SKYFRONT_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
