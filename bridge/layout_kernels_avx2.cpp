// The bridge's conversions for AVX2.
#define VORAL_SIMD_TARGET avx2
#include "bridge/layout_kernels_impl.h"
