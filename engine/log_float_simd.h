// logFloat on an xsimd batch of floats: lane for lane the bits of the scalar
// logFloat (log_float.h), for any xsimd 8.1 architecture with 64-bit integer
// and double lanes (sse2, avx2, avx512bw, neon64, ...).
//
// The floats' bits are reduced in 32-bit lanes; each 64-bit lane then holds an
// even and an odd input, which are taken apart by shifts (no shuffles) into two
// batches of doubles, evaluated by log_float_core.h's logOfReduced, rounded to
// float in integer lanes and put back together the same way. Lanes whose double
// result lies near a float rounding midpoint are recomputed by the scalar form.
//
// Included by translation units compiled for different instruction sets: every
// function here is a template on the architecture, so that no copy compiled for
// one set can be linked in for another.
#pragma once

#include <cstdint>

#include <xsimd/xsimd.hpp>

#include "engine/log_float.h"
#include "engine/log_float_core.h"

namespace log_float_simd {

// The double whose bits are (b << 29) + bias: a positive normal float's bits b
// held in the low 29..60 bits of a 64-bit lane, widened exactly.
template <class Arch>
xsimd::batch<double, Arch> widenFloatBits(const xsimd::batch<uint64_t, Arch>& shifted) {
  using U = xsimd::batch<uint64_t, Arch>;
  const U field = shifted & U(uint64_t{0x1fffffffe0000000});
  return xsimd::bitwise_cast<xsimd::batch<double, Arch>>(field + U(uint64_t{896} << 52));
}

// The small non-negative integer n held in a 64-bit lane's low 32 bits, as a
// double minus the bias.
template <class Arch>
xsimd::batch<double, Arch> widenBiasedInt(const xsimd::batch<uint64_t, Arch>& n) {
  using U = xsimd::batch<uint64_t, Arch>;
  using D = xsimd::batch<double, Arch>;
  const U magic = n | U(uint64_t{0x4330000000000000});  // 2^52 + n
  return xsimd::bitwise_cast<D>(magic) - D(4503599627370496.0 + log_float_core::kExponentBias);
}

// y rounded to float (y normal in float range, not a midpoint), in the low 32
// bits of the lane, sign left out.
template <class Arch>
xsimd::batch<uint64_t, Arch> roundedMagnitude(const xsimd::batch<uint64_t, Arch>& yBits) {
  using U = xsimd::batch<uint64_t, Arch>;
  const U magnitude = yBits & U(uint64_t{0x7fffffffffffffff});
  return ((magnitude + U(uint64_t{1} << 28)) >> 29) - U(uint64_t{896} << 23);
}

// Zero where y lies near a float midpoint (log_float_core.h), below 2^29.
template <class Arch>
xsimd::batch<uint64_t, Arch> midpointDistance(const xsimd::batch<uint64_t, Arch>& yBits) {
  using U = xsimd::batch<uint64_t, Arch>;
  return (yBits + U(log_float_core::kNearOffset)) & U(log_float_core::kNearMask);
}

template <class Arch>
xsimd::batch<float, Arch> logFloat(const xsimd::batch<float, Arch>& x) {
  using I = xsimd::batch<int32_t, Arch>;
  using U = xsimd::batch<uint64_t, Arch>;
  using D = xsimd::batch<double, Arch>;
  using namespace log_float_core;

  // Reduction in 32-bit lanes, as in the scalar form.
  const I xb = xsimd::bitwise_cast<I>(x);
  const auto subnormal = xb < I(0x00800000);
  const I asInteger = xsimd::bitwise_cast<I>(xsimd::batch_cast<float>(xb));
  const I b = xsimd::select(subnormal, asInteger, xb);
  const I kr = (b - I(static_cast<int32_t>(kReducedLowBits))) >> 23;
  const I mb = b - (kr << 23);
  const I kb = kr + xsimd::select(subnormal, I(kExponentBias - kSubnormalShift), I(kExponentBias));

  // Even lanes in the low, odd lanes in the high halves of 64-bit lanes.
  const U m64 = xsimd::bitwise_cast<U>(mb);
  const U k64 = xsimd::bitwise_cast<U>(kb);
  const D yEven = log_float_core::logOfReduced(widenFloatBits<Arch>(m64 << 29),
                                               widenBiasedInt<Arch>(k64 & U(uint64_t{0xffffffff})));
  const D yOdd =
      log_float_core::logOfReduced(widenFloatBits<Arch>(m64 >> 3), widenBiasedInt<Arch>(k64 >> 32));
  const U evenBits = xsimd::bitwise_cast<U>(yEven);
  const U oddBits = xsimd::bitwise_cast<U>(yOdd);
  const I rounded =
      xsimd::bitwise_cast<I>((roundedMagnitude<Arch>(evenBits) & U(uint64_t{0xffffffff})) |
                             (roundedMagnitude<Arch>(oddBits) << 32));
  const I distance = xsimd::bitwise_cast<I>(midpointDistance<Arch>(evenBits) |
                                            (midpointDistance<Arch>(oddBits) << 32));

  // ln x < 0 exactly for x < 1; 1 itself, zeros, infinities, negatives and NaN
  // take their fixed results.
  const I signed_ = xsimd::select(xb < I(0x3f800000), rounded | I(INT32_MIN), rounded);
  const auto regular = (xb > I(0)) & (xb < I(0x7f800000)) & (xb != I(0x3f800000));
  const I fixed = xsimd::select(
      xb == I(0x3f800000), I(0),
      xsimd::select((xb & I(0x7fffffff)) == I(0), I(static_cast<int32_t>(0xff800000u)),
                    xsimd::select(xb == I(0x7f800000), I(0x7f800000), I(0x7fc00000))));
  xsimd::batch<float, Arch> result =
      xsimd::bitwise_cast<xsimd::batch<float, Arch>>(xsimd::select(regular, signed_, fixed));

  const auto near = regular & (distance == I(0));
  if (xsimd::any(near)) {
    constexpr std::size_t n = xsimd::batch<float, Arch>::size;
    alignas(Arch::alignment()) float in[n];
    alignas(Arch::alignment()) float out[n];
    alignas(Arch::alignment()) int32_t redo[n];
    x.store_aligned(in);
    result.store_aligned(out);
    xsimd::select(near, I(1), I(0)).store_aligned(redo);
    for (std::size_t i = 0; i < n; ++i)
      if (redo[i]) out[i] = ::logFloat(in[i]);
    result = xsimd::batch<float, Arch>::load_aligned(out);
  }
  return result;
}

}  // namespace log_float_simd

using log_float_simd::logFloat;
