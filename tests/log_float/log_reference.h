// The correctly rounded float logarithm as the tests' reference: the C
// library's double log rounded to float where it lies clearly off a float
// rounding midpoint, else logq in quad precision (GCC's libquadmath).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <quadmath.h>

struct ReferenceLog {
  float value;             // ln x rounded to the nearest float
  bool fromQuad;           // decided in quad precision
  bool ambiguous;          // the quad result itself lies within 2^-100 of a midpoint
  double distance;         // from quad: |ln x - nearest midpoint| / ulp(value)
  bool doubleRoundsWrong;  // from quad: the double log rounded to float is not value
};

// For positive finite x. The double log is trusted to within kScreen units of its
// last bit (its documented error is at most 1); the 29 bits of the double
// below float precision must lie farther than that from the midpoint pattern.
inline ReferenceLog referenceLog(float x) {
  constexpr int64_t kScreen = 64;
  const double r = std::log(static_cast<double>(x));
  uint64_t rb;
  std::memcpy(&rb, &r, sizeof rb);
  const int64_t below = static_cast<int64_t>(rb & ((uint64_t{1} << 29) - 1));
  if (r == 0.0 || std::llabs(below - (int64_t{1} << 28)) > kScreen)
    return {static_cast<float>(r), false, false, 0.0, false};
  const __float128 q = logq(static_cast<__float128>(x));
  const float f = static_cast<float>(q);
  const __float128 fq = f;
  const __float128 up = std::nextafter(f, INFINITY);
  const __float128 down = std::nextafter(f, -INFINITY);
  const __float128 dUp = fabsq(q - (fq + up) / 2);
  const __float128 dDown = fabsq(q - (fq + down) / 2);
  const __float128 d = dUp < dDown ? dUp : dDown;
  return {f, true, d < fabsq(q) * static_cast<__float128>(0x1p-100),
          static_cast<double>(d / fabsq(up - fq)), static_cast<float>(r) != f};
}
