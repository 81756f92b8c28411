// The classification's kernels for SSE2, the x86-64 baseline.
#define VORAL_SIMD_TARGET sse2
#include "classifier/block_kernels_impl.h"
