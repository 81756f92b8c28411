// The scalar logFloat: the shared double evaluation of log_float_core.h, and an
// exact path in double-double arithmetic for the inputs whose double result
// lies too near a float rounding midpoint.
#include "engine/log_float.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/ln2.h"
#include "engine/log_float_core.h"

namespace {

using namespace log_float_core;

uint32_t bitsOf(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

float floatOf(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

uint64_t bitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double doubleOf(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// An unevaluated sum hi + lo with |lo| <= ulp(hi) / 2.
struct DoubleDouble {
  double hi;
  double lo;
};

// a + b = s + e exactly, for any a, b.
DoubleDouble twoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// a + b = s + e exactly, for |a| >= |b| (or a = 0).
DoubleDouble fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a = hi + lo with hi and lo of at most 26 significant bits (Veltkamp).
DoubleDouble split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b = p + e exactly (Dekker), without a fused multiply-add.
DoubleDouble twoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble as = split(a);
  const DoubleDouble bs = split(b);
  const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, e};
}

DoubleDouble mul(const DoubleDouble& x, const DoubleDouble& y) {
  DoubleDouble p = twoProduct(x.hi, y.hi);
  p.lo += x.hi * y.lo + x.lo * y.hi;
  return fastTwoSum(p.hi, p.lo);
}

DoubleDouble add(const DoubleDouble& x, const DoubleDouble& y) {
  const DoubleDouble s = twoSum(x.hi, y.hi);
  const DoubleDouble t = twoSum(x.lo, y.lo);
  DoubleDouble r = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(r.hi, r.lo + t.lo);
}

// 1/(2j+1) as double-doubles, j = 0..18 (scripts/log_float_constants.py).
constexpr int kSeriesTerms = 19;
constexpr DoubleDouble kOddReciprocals[kSeriesTerms] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
    {0x1.af286bca1af28p-5, 0x1.af286bca1af28p-59},
    {0x1.8618618618618p-5, 0x1.8618618618618p-59},
    {0x1.642c8590b2164p-5, 0x1.642c8590b2164p-60},
    {0x1.47ae147ae147bp-5, -0x1.eb851eb851eb8p-61},
    {0x1.2f684bda12f68p-5, 0x1.2f684bda12f68p-59},
    {0x1.1a7b9611a7b96p-5, 0x1.1a7b9611a7b96p-61},
    {0x1.0842108421084p-5, 0x1.0842108421084p-60},
    {0x1.f07c1f07c1f08p-6, -0x1.f07c1f07c1f08p-61},
    {0x1.d41d41d41d41dp-6, 0x1.0750750750750p-60},
    {0x1.bacf914c1bad0p-6, -0x1.bacf914c1bad0p-60},
};

// ln(2^k m) in double-double, m in the reduced interval (m != 1).
//   s = (m - 1)/(m + 1) to 2^-104 relative: the quotient's remainder
//     f - s_hi g is exact (s_hi correctly rounded) and computed exactly;
//   ln m = 2 s sum_j t^j / (2j + 1), t = s^2 <= 2^-4.84: the 19 terms leave
//     out less than t^19/39 / (1 - t) < 2^-97.3 of ln m;
//   k ln 2 with the three-part ln 2; the sum cancels by at most a factor 2
//     (|ln m| <= ln(2)/2 <= |k| ln(2)/2).
// Some 60 double-double operations of relative error near 2^-104 each leave
// the result within about 2^-96 of ln x, far inside the distance to the nearest
// midpoint of any input; the exhaustive check confirms every input.
DoubleDouble exactLog(double m, int k) {
  const double f = m - 1.0;
  const double g = m + 1.0;
  const double sHi = f / g;
  const DoubleDouble q = twoProduct(sHi, g);
  const double remainder = (f - q.hi) - q.lo;
  const DoubleDouble s = fastTwoSum(sHi, remainder / g);
  const DoubleDouble t = mul(s, s);
  DoubleDouble sum = kOddReciprocals[kSeriesTerms - 1];
  for (int j = kSeriesTerms - 2; j >= 0; --j) sum = add(mul(sum, t), kOddReciprocals[j]);
  DoubleDouble logM = mul(s, sum);
  logM.hi *= 2.0;
  logM.lo *= 2.0;
  const double kd = k;
  // k ln 2 with the three-part ln 2 (exact products but for the last part).
  const DoubleDouble kMid = twoProduct(kd, ln2::kTripleMid);
  const DoubleDouble kTimesLn2 =
      add({kd * ln2::kTripleHi, 0.0}, {kMid.hi, kMid.lo + kd * ln2::kTripleLo});
  return add(kTimesLn2, logM);
}

// hi + lo rounded to the nearest float. hi is the double nearest to hi + lo,
// so rounding hi alone is right unless hi is a float midpoint itself, where
// the sign of lo decides.
float roundToFloat(const DoubleDouble& v) {
  const uint64_t below29 = (uint64_t{1} << 29) - 1;
  const uint64_t b = bitsOf(v.hi);
  if ((b & below29) != (uint64_t{1} << 28) || v.lo == 0.0) return static_cast<float>(v.hi);
  const uint64_t towardZero = b & ~below29;
  const bool away = (v.lo > 0.0) == (v.hi > 0.0);
  return static_cast<float>(doubleOf(away ? towardZero + (below29 + 1) : towardZero));
}

// The reduction of a positive finite float's bits b: x = 2^k m, and m's
// table entry.
struct Reduced {
  double m;
  int32_t k;
  uint32_t entry;
};

Reduced reduce(uint32_t b) {
  int32_t k = 0;
  if (b < 0x00800000u) {  // subnormal: b * 2^-149, b read as an integer
    b = bitsOf(static_cast<float>(static_cast<int32_t>(b)));
    k = -kSubnormalShift;
  }
  const uint32_t e = b - kReducedLowBits;
  const int32_t kr = static_cast<int32_t>(e) >> 23;
  const uint32_t mb = b - (static_cast<uint32_t>(kr) << 23);
  return {floatOf(mb), k + kr, tableIndex(e)};
}

double evaluate(const Reduced& r) {
  return logOfReduced(r.m, static_cast<double>(r.k), kReciprocal[r.entry], kLogOfInverse[r.entry]);
}

bool isPositiveFinite(uint32_t b) {
  return b - 1u < 0x7f7fffffu;
}

bool nearMidpoint(double y) {
  return ((bitsOf(y) + kNearOffset) & kNearMask) == 0;
}

}  // namespace

float logFloat(float x) {
  const uint32_t b = bitsOf(x);
  if (!isPositiveFinite(b)) {  // +-0, negative, infinite or NaN
    if ((b & 0x7fffffffu) == 0) return -std::numeric_limits<float>::infinity();
    if (b == 0x7f800000u) return x;
    return floatOf(0x7fc00000u);
  }
  const Reduced r = reduce(b);
  const double y = evaluate(r);
  if (!nearMidpoint(y)) return static_cast<float>(y);
  return roundToFloat(exactLog(r.m, r.k));
}

bool logFloatTakesExactPath(float x) {
  const uint32_t b = bitsOf(x);
  if (!isPositiveFinite(b)) return false;
  const Reduced r = reduce(b);
  return nearMidpoint(evaluate(r));
}
