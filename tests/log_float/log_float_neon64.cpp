// The vector logFloat over arrays for NEON on 64-bit ARM.
#define VORAL_SIMD_TARGET neon64
#include "tests/log_float/log_float_array.h"
