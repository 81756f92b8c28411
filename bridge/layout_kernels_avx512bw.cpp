// The bridge's conversions for AVX-512 (F, CD, DQ, BW and VL).
#define VORAL_SIMD_TARGET avx512bw
#include "bridge/layout_kernels_impl.h"
