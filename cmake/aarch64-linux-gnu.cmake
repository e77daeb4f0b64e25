# Cross-compiles for 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu), with GoogleTest built
# from its source package. The programs link the arm64 builds of cairo, libpng, libjpeg and
# Xlib from Debian's multiarch folders (scripts/install-packages-arm64 installs them); without
# them only the libraries and their tests are built:
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#   cmake --build build-aarch64 --target net_tests cnn-data cnn-demo
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build-aarch64/tests/net/net_tests
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The cross compiler's own folder, and / for the multiarch folders (lib/aarch64-linux-gnu,
# include/aarch64-linux-gnu), which the compiler's library architecture picks out.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the arm64 .pc files alone, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

if(EXISTS /usr/lib/aarch64-linux-gnu/pkgconfig/cairo.pc)
  set(CNN_BUILD_PROGRAMS ON CACHE BOOL "")
else()
  set(CNN_BUILD_PROGRAMS OFF CACHE BOOL "")
endif()
set(CNN_BUILD_BENCH OFF CACHE BOOL "")
set(CNN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu CACHE STRING "")
