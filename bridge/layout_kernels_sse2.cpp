// The bridge's conversions for SSE2, the x86-64 baseline.
#define VORAL_SIMD_TARGET sse2
#include "bridge/layout_kernels_impl.h"
