// The vector logFloat for xsimd::avx512bw (this file is compiled for that instruction set).
#include "tests/log_float/log_float_array.h"
#include "tests/log_float/log_float_variants.h"

void logFloatArrayAvx512bw(const float* in, float* out, std::size_t n) {
  logFloatArray<xsimd::avx512bw>(in, out, n);
}
