// The classification's kernels for NEON on 64-bit ARM.
#define VORAL_SIMD_TARGET neon64
#include "classifier/block_kernels_impl.h"
