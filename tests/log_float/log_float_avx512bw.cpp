// The vector logFloat over arrays for AVX-512 (F, CD, DQ, BW and VL).
#define VORAL_SIMD_TARGET avx512bw
#include "tests/log_float/log_float_array.h"
