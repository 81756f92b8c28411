// The classification's kernels for AVX2.
#define VORAL_SIMD_TARGET avx2
#include "classifier/block_kernels_impl.h"
