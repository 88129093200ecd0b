# Linux on IBM Z (s390x, big-endian) with Debian's cross compiler (g++-s390x-linux-gnu).
# tests/machines.cmake runs what it builds here under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
