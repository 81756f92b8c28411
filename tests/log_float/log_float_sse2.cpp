// The vector logFloat for xsimd::sse2 (this file is compiled for that instruction set).
#include "tests/log_float/log_float_array.h"
#include "tests/log_float/log_float_variants.h"

void logFloatArraySse2(const float* in, float* out, std::size_t n) {
  logFloatArray<xsimd::sse2>(in, out, n);
}
