// The classification's kernels compiled for SSE2, the x86-64 baseline.
#include "classifier/block_kernels_isa.h"

#if defined(VORAL_KERNELS_X86_64)

#include "classifier/block_kernels_impl.h"

#if !XSIMD_WITH_SSE2
#error "this file must be compiled with sse2 enabled"
#endif

BlockKernels blockKernelsSse2() {
  return kernelsFor<xsimd::sse2>("sse2");
}

#endif
