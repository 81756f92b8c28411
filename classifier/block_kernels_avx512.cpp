// The classification's kernels compiled for AVX-512 (F, CD, DQ, BW and VL).
#include "classifier/block_kernels_isa.h"

#if defined(VORAL_KERNELS_WIDE_X86)

// GCC 12's own AVX-512 headers start some intrinsics from a register that
// is deliberately undefined, which its -Wuninitialized reports once inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "classifier/block_kernels_impl.h"

#if !XSIMD_WITH_AVX512BW
#error "this file must be compiled with avx512bw enabled"
#endif

BlockKernels blockKernelsAvx512() {
  return kernelsFor<xsimd::avx512bw>("avx512");
}

#endif
