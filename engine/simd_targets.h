// The instruction sets that the vector kernels are compiled for, widest
// first: the one list of them. C++ reads it through the macro below; CMake,
// the Octave package's Makefile, scripts/build_voral_mex.m and the check of
// the wide objects parse its entry lines, one target a line, in the form
//
//   X(ctx, name, architecture, "GCC and clang flags", "MSVC flags", "CPU features", MinGW)
//
//   name          xsimd's name of the architecture; a kernel family's file
//                 for it is named *_<name>.cpp and defines the family's
//                 variant in namespace simd_<name>
//   architecture  x86_64 or aarch64: where the target exists
//   flags         what its files are compiled with ("": the baseline)
//   CPU features  what the processor and its operating system must support
//                 for the variant to run (names that cpu_features.h knows)
//   MinGW         no where MinGW-w64's GCC must not build it: it spills AVX
//                 registers to misaligned stack slots on Win64 (GCC bug
//                 54412), so the AVX files get no flags there and compile empty
//
// A new target is one line here and one file per kernel family.
#pragma once

// clang-format off
#define VORAL_SIMD_TARGETS(X, ctx) \
  X(ctx, avx512bw, x86_64, "-mavx512f -mavx512cd -mavx512dq -mavx512bw -mavx512vl", "/arch:AVX512", "avx512f avx512cd avx512dq avx512bw avx512vl", no) \
  X(ctx, avx2, x86_64, "-mavx2 -mfma", "/arch:AVX2", "avx2 fma", no) \
  X(ctx, sse2, x86_64, "", "", "sse2", yes) \
  X(ctx, neon64, aarch64, "", "", "", yes)
// clang-format on

// Whether this build compiles the targets of an architecture, and those of
// a MinGW column: VORAL_SIMD_ARCH_<architecture>, VORAL_SIMD_MINGW_<MinGW>.
#if defined(__x86_64__) || defined(_M_X64)
#define VORAL_SIMD_ARCH_x86_64 1
#else
#define VORAL_SIMD_ARCH_x86_64 0
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
#define VORAL_SIMD_ARCH_aarch64 1
#else
#define VORAL_SIMD_ARCH_aarch64 0
#endif
#define VORAL_SIMD_MINGW_yes 1
#if defined(__MINGW32__)
#define VORAL_SIMD_MINGW_no 0
#else
#define VORAL_SIMD_MINGW_no 1
#endif
