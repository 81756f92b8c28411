// The vector logFloat over arrays for AVX2.
#define VORAL_SIMD_TARGET avx2
#include "tests/log_float/log_float_array.h"
