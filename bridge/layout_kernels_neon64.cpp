// The bridge's conversions for NEON on 64-bit ARM.
#define VORAL_SIMD_TARGET neon64
#include "bridge/layout_kernels_impl.h"
