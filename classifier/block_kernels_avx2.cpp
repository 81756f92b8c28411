// The classification's kernels compiled for AVX2.
#include "classifier/block_kernels_isa.h"

#if defined(VORAL_KERNELS_WIDE_X86)

#include "classifier/block_kernels_impl.h"

#if !XSIMD_WITH_AVX2
#error "this file must be compiled with avx2 enabled"
#endif

BlockKernels blockKernelsAvx2() {
  return kernelsFor<xsimd::avx2>("avx2");
}

#endif
