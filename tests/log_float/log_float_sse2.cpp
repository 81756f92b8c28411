// The vector logFloat over arrays for SSE2, the x86-64 baseline.
#define VORAL_SIMD_TARGET sse2
#include "tests/log_float/log_float_array.h"
