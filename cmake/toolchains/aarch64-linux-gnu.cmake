# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu). The target's libraries come from the arm64
# multiarch packages (libopencv-core-dev:arm64, libgtest-dev:arm64) in
# /usr/include/aarch64-linux-gnu and /usr/lib/aarch64-linux-gnu, which CMake
# searches through CMAKE_LIBRARY_ARCHITECTURE. The programs built (the
# tests) run under QEMU user emulation, with the target's loader and C
# library taken from /usr/aarch64-linux-gnu.
#
# The loader there comes from the cross toolchain's C library
# (libc6-arm64-cross), which is a different build from the multiarch one
# (libc6:arm64) that the loader would otherwise find in
# /lib/aarch64-linux-gnu; a loader with a foreign libc.so.6 makes threaded
# programs hang. The library path makes the loader take its own C library
# (and C++ runtime), the multiarch folders the rest.
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

find_program(VORAL_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(NOT VORAL_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64 not found: install qemu-user (scripts/setup.sh does)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORAL_QEMU_AARCH64} -L /usr/aarch64-linux-gnu
                                  -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)

# Build tools are the host's; headers, libraries and packages the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
