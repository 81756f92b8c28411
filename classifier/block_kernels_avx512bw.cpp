// The classification's kernels for AVX-512 (F, CD, DQ, BW and VL).
#define VORAL_SIMD_TARGET avx512bw
#include "classifier/block_kernels_impl.h"
