// The vector logFloat for xsimd::avx2 (this file is compiled for that instruction set).
#include "tests/log_float/log_float_array.h"
#include "tests/log_float/log_float_variants.h"

void logFloatArrayAvx2(const float* in, float* out, std::size_t n) {
  logFloatArray<xsimd::avx2>(in, out, n);
}
