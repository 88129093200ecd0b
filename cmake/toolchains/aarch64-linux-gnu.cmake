# Linux on ARM64 with Debian's cross compiler (g++-aarch64-linux-gnu).
# tests/machines.cmake runs what it builds here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
