// The scalar pieces every kernel variant shares: the plain decision, the
// plain block sums, and the constants of the fast test with the argument for
// why its settled decisions equal the plain ones. Internal linkage: each
// instruction-set file compiles its own copy.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/log_float.h"

namespace {

// The logarithm the classification takes of pixels and block sums.
inline float decisionLog(float x) {
  return logFloat(x);
}

// The decision the plain path makes.
inline uint8_t exactDecision(float sumSq, float sumLog, float N2, float limit, uint8_t homogeneous,
                             uint8_t heterogeneous) {
  const float D = decisionLog(sumSq) - ((sumLog * 2.0f) / N2);
  return D >= limit ? heterogeneous : homogeneous;
}

// The block sums of positions first .. count - 1, one at a time.
inline void scalarBlockSums(const float* sq, const float* lg, size_t stride, int N, int first,
                            int count, float* sumSq, float* sumLog) {
  for (int j = first; j < count; ++j) {
    float s = 0.0f, l = 0.0f;
    for (int r = 0; r < N; ++r) {
      for (int c = 0; c < N; ++c) {
        s += sq[r * stride + j + c];
        l += lg[r * stride + j + c];
      }
    }
    sumSq[j] = s;
    sumLog[j] = l;
  }
}

// Why a decision from the fast logarithm equals the plain one.
//
// The plain path decides D >= limit with D = fl(L - q), L = log(s) rounded to
// single precision and q = fl(fl(l * 2) / N2). The fast test computes y, the
// fast logarithm, q' = fl(fl(l * 2) * fl(1 / N2)), and X = |y| + |q'| + |limit|;
// u = 2^-24.
//   1. |y - ln s| <= kLogError + 4 u |ln s|: the polynomial's error on the
//      reduced argument, which the accuracy test bounds by half of
//      kLogError over every float in [sqrt(1/2), sqrt(2)), plus what e ln 2
//      adds: u/2 |e ln 2| rounding the product e fl(ln 2), 2^-28 |e| (0.05 u
//      |e ln 2|) from fl(ln 2) itself, and u/2 |y| rounding the sum with ln m;
//      as |e ln 2| <= |ln s| + 0.35, about 1.05 u |ln s| and below 2^-25 more.
//   2. |L - ln s| <= 8 u |ln s|, a generous bound: the logarithm is
//      correctly rounded, so L lies within u |ln s| of ln s.
//   3. |q' - q| <= 3 u |q|: one more rounding of 1 / N2 and of the product.
//   4. fl() is monotone and limit is a float, so L - q >= limit gives
//      D >= limit, and L - q < limit - ulp(limit) gives D < limit; ulp(limit)
//      is at most 2 u |limit|.
//   5. The test is made in single precision: d = fl(fl(y - q') - limit) adds
//      at most 3 u X.
// Together, |d - (L - q - limit)| stays below kLogError + 21 u X (|ln s| <=
// |y| + kLogError). A lane is settled only when |d| exceeds kLogError +
// 2^-17 X, that is by 128 u X instead of 21 u X. The margin is computed in
// single precision as fl(fl(fl(|y| + |q'|) 2^-17) + c), c = fl(|limit| 2^-17 +
// kLogError): all terms are positive, so it is at least (1 - 3 u) (kLogError +
// 2^-17 X), which the half of kLogError left over by the polynomial covers.
// The comparison with it is strict: when q' is not finite, the margin is
// infinite or NaN and no |d| exceeds it. Lanes with s not normal, or such a
// q', or a limit that is not finite, take the plain computation; so do the
// lanes within the margin (rare: |d| is below about 4e-5 for them).
constexpr float kMarginScale = 1.0f / 131072.0f;  // 2^-17
// Absolute error allowed for the fast logarithm's polynomial (the accuracy
// test holds the polynomial to half of it).
constexpr float kLogError = 4.0e-5f;

}  // namespace
