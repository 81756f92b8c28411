// The vector logFloat for xsimd::neon64 (this file is compiled for that instruction set).
#include "tests/log_float/log_float_array.h"
#include "tests/log_float/log_float_variants.h"

void logFloatArrayNeon64(const float* in, float* out, std::size_t n) {
  logFloatArray<xsimd::neon64>(in, out, n);
}
