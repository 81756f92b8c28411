// The classification's kernels compiled for NEON on 64-bit ARM.
#include "classifier/block_kernels_isa.h"

#if defined(VORAL_KERNELS_NEON)

#include "classifier/block_kernels_impl.h"

#if !XSIMD_WITH_NEON64
#error "this file must be compiled with neon64 enabled"
#endif

BlockKernels blockKernelsNeon() {
  return kernelsFor<xsimd::neon64>("neon");
}

#endif
