// The block statistic from a position's two sums, one value at a time: the
// plain path's rule, which every vector variant reproduces bit for bit, and
// the argument for how it is found. Internal linkage and no call to a
// shared inline function: each instruction-set file compiles its own copy.
#pragma once

#include <cstdint>
#include <cstring>

#include "classifier/decision_rule.h"

namespace {

inline uint32_t statisticBits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
inline float statisticFloat(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The next float above and below a finite x (std::nextafter(x, +-inf),
// from the bits: the same in every file without calling a shared inline
// function). Both zeros step to the smallest subnormal of the direction.
inline float nextFloatUp(float x) {
  const uint32_t bits = statisticBits(x);
  if ((bits & 0x7FFFFFFFu) == 0) return statisticFloat(1u);
  return statisticFloat(bits >> 31 ? bits - 1 : bits + 1);
}
inline float nextFloatDown(float x) {
  const uint32_t bits = statisticBits(x);
  if ((bits & 0x7FFFFFFFu) == 0) return statisticFloat(0x80000001u);
  return statisticFloat(bits >> 31 ? bits + 1 : bits - 1);
}

// The statistic of a position whose plain decision value is
//   D = fl(log(sumSq) - fl(fl(sumLog * 2) / N2)),
// for c = logFloat(N2): the largest float t with fl(t + c) <= D, so that
// D >= fl(t + c), the classifier's test against limit = fl(t + c), holds
// exactly when t <= S. D = +-inf and NaN give themselves.
//
// Why a few steps reach it. fl(t + c) <= D holds exactly when the sum t + c
// lies below D's upper rounding bound m = D + h, h = half the gap from D to
// the float above it (or on m, when D's last bit is even), so S is the
// largest float below m - c, or on it. The start
//   x = fl(fl(D - c) + h)
// is m - c with two roundings: the second adds at most half an ulp of x;
// the first is exact when D is within a factor 2 of c (Sterbenz), and
// otherwise adds at most half an ulp of D - c, which is then at most twice
// an ulp of x (h is at most half an ulp of D, itself at most twice one of
// D - c). So x is within about two ulps of S, and the loops below, which
// move x down while fl(x + c) > D and up while the next float up still
// satisfies fl(t + c) <= D, end after a few steps; being monotone in t, the
// test finds the largest t wherever they start. (Stepping from fl(D - c)
// alone would not do: where D - c is small against D, the floats between
// fl(D - c) and S are many ulps of D - c apart from it.) h is formed
// exactly as (next float up - D) * 0.5, rounded to 0 below the smallest
// normal gap, where x is within half an ulp of S anyway; at D = FLT_MAX it
// is infinite and the first step down brings x back to FLT_MAX.
inline float statisticFromDecisionValue(float D, float c) {
  if ((statisticBits(D) & 0x7FFFFFFFu) >= 0x7F800000u) return D;
  float x = (D - c) + (nextFloatUp(D) - D) * 0.5f;
  while (x + c > D) x = nextFloatDown(x);
  for (float up = nextFloatUp(x); up + c <= D; up = nextFloatUp(x)) x = up;
  return x;
}

// The plain decision value of a position, as exactDecision forms it.
inline float plainDecisionValue(float sumSq, float sumLog, float N2) {
  return decisionLog(sumSq) - ((sumLog * 2.0f) / N2);
}

// The plain statistic of a position.
inline float plainStatistic(float sumSq, float sumLog, float N2, float c) {
  return statisticFromDecisionValue(plainDecisionValue(sumSq, sumLog, N2), c);
}

}  // namespace
