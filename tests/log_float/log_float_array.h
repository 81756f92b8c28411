// The array loop around the vector logFloat that each instruction set's
// translation unit instantiates.
#pragma once

#include <algorithm>
#include <cstddef>

#include "engine/log_float_simd.h"

template <class Arch>
void logFloatArray(const float* in, float* out, std::size_t n) {
  using B = xsimd::batch<float, Arch>;
  std::size_t i = 0;
  for (; i + B::size <= n; i += B::size)
    logFloat(B::load_unaligned(in + i)).store_unaligned(out + i);
  if (i == n) return;
  alignas(Arch::alignment()) float tail[B::size];
  std::fill(tail, tail + B::size, 1.0f);
  std::copy(in + i, in + n, tail);
  logFloat(B::load_aligned(tail)).store_aligned(tail);
  std::copy(tail, tail + (n - i), out + i);
}
