# Cross-compiles for 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu), without the programs
# (their libraries are the host's) and with GoogleTest built from its source package:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   cmake --build build-aarch64 --target net_tests
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/tests/net/net_tests
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CNN_BUILD_PROGRAMS OFF CACHE BOOL "")
set(CNN_BUILD_BENCH OFF CACHE BOOL "")
set(CNN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu CACHE STRING "")
