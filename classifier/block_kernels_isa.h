// The kernel variants that the instruction-set files define, and which of
// them the target can have: SSE2 and, but with MinGW-w64 (whose GCC may
// spill AVX registers to a misaligned stack on Win64), AVX2 and AVX-512 on
// x86-64; NEON on 64-bit ARM.
#pragma once

#include "classifier/block_kernels.h"

#if defined(__x86_64__) || defined(_M_X64)
#define VORAL_KERNELS_X86_64 1
#if !defined(__MINGW32__)
#define VORAL_KERNELS_WIDE_X86 1
#endif
#elif defined(__aarch64__) || defined(_M_ARM64)
#define VORAL_KERNELS_NEON 1
#endif

#if defined(VORAL_KERNELS_X86_64)
BlockKernels blockKernelsSse2();
#endif
#if defined(VORAL_KERNELS_WIDE_X86)
BlockKernels blockKernelsAvx2();
BlockKernels blockKernelsAvx512();
#endif
#if defined(VORAL_KERNELS_NEON)
BlockKernels blockKernelsNeon();
#endif
