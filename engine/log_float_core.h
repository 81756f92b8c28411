// The table form of logFloat's double evaluation, which the scalar form and the
// AVX-512 form share (the other vector forms take the quotient form,
// log_float_quotient.h), written once so that both perform the same double
// operations in the same order, the AVX-512 form fusing products and sums.
//
// Reduction (integer operations on the float's bits, exact): a positive finite
// float x is x = 2^k m with m in [kReducedLowBits, kReducedLowBits + 2^23) as
// float bits, that is [0.72916669, 1.4583333]; a subnormal x = b * 2^-149 is
// first read as the normal float b. The 4 bits of e = bits(x) - kReducedLowBits
// above its 19 lowest pick one of 16 intervals of m and its entry of the table:
// c ~ 1/m with 17 significant bits (c = 1 on the interval holding 1) and
// ln(1/c) rounded to double. Then ln x = k ln 2 + ln(1/c) + log1p(r), in double:
//   r = m c - 1             exact (m c has at most 41 bits; Sterbenz)
//                           |r| <= 0.029706
//   log1p(r) ~ r + r^2 Q(r), Q of degree 5 by Estrin's scheme
//   y = (k * kLn2 + ln(1/c)) + log1p(r)
//
// Error bound (u = 2^-53; eta the relative error of r + r^2 Q(r) to log1p(r)
// with the coefficients as stored):
//   eta <= 2^-43.49, by evaluating it on 2001 points of each interval of r in
//   60-digit arithmetic (scripts/log_float_constants.py; the error curve of the
//   fit equioscillates smoothly over r, so the sampled maximum is the maximum to
//   a few digits).
//   Q(r) = -1/2 + r/3 - ...: its terms beyond -1/2 add up to less than 0.011, so
//   the four roundings on any path of Q leave Q within 4.2u of itself; with r^2
//   and the product, r^2 Q is within 6.2u, and |r^2 Q| <= 0.0152 |r|. The last
//   sum rounds once: log1p(r) within eta + 1.1u relative after rounding.
//   k = 0: y = (0 + ln(1/c)) + log1p(r); ln(1/c) carries u/2 of itself, the sum
//   rounds once. Over every interval |ln(1/c)| <= 2.47 |ln m| and
//   |log1p r| <= 1.47 |ln m| (the generator), so the relative error of y is at
//   most 1.47 (eta + 1.1u) + 2.47 u/2 + u < 2^-42.94. On the interval holding 1,
//   y = log1p(r) exactly as computed: eta + 1.1u.
//   |k| >= 1: |y| >= 0.3158 |k| (m < 1.4584), so |k ln 2| <= 2.2 |y|,
//   |ln(1/c)| <= 0.356 <= 1.13 |y| and |log1p r| <= 0.031 <= 0.1 |y|. kLn2 is
//   ln 2 within 2^-54.7 relative and the product rounds once: 2.2 (0.4 + 1)u; the
//   first sum, of magnitude |y - log1p r| <= 1.1 |y|, rounds once: 1.1u;
//   ln(1/c): 1.13 u/2; log1p(r): 0.1 (eta + 1.1u); the last sum u. In all at most
//   0.1 eta + 6.9u < 2^-50.
//   Each product and sum is counted as rounded; where a target fuses a
//   multiply-add, one rounding fewer. In every case |y - ln x| <= eps |ln x|
//   with eps = 2^-42.94. The test LogFloatCore.ReducedArgumentsStayWithinTheBound
//   measures y against ln x over every reduced argument for k = -1, 0, 1: at
//   most 2^-42.945, the approximation's error where its growth is largest.
//
// Rounding test. ulp(y) > |y| 2^-53, so the error is below eps (1 + eps) 2^53
// ulp(y) < 2^10.1 ulp(y). The float grid of y's binade has its midpoints where
// the 29 bits of y below float precision read 2^28; the nearest midpoints of
// other binades are at least 2^27 ulp(y) away. If those 29 bits lie at least
// kNearHalfWidth = 2^12 from 2^28, no midpoint is within the error of y, and y
// rounded to float is ln x correctly rounded. Otherwise (a fraction 2^-16 of the
// inputs) the exact path decides. |ln x| lies in [2^-24.01, 104] for x != 1, so
// the float result is normal and the bit-level rounding below is plain.
#pragma once

#include <cstdint>

#include "engine/float_semantics.h"
#include "engine/ln2.h"

namespace log_float_core {

// Float bit pattern of the lower end of the reduced interval, ~0.729: 1.0 lies
// in the middle of its table interval (scripts/log_float_constants.py).
constexpr uint32_t kReducedLowBits = 0x3f3aaaabu;
// Added to k before it is carried in an integer lane; see the vector form.
constexpr int32_t kExponentBias = 1024;
// A subnormal b * 2^-149 is reduced as the float b, with k lowered by 149.
constexpr int32_t kSubnormalShift = 149;

// The table's index: bits kTableShift .. kTableShift + 3 of e = bits - kReducedLowBits.
constexpr int kTableBits = 4;
constexpr int kTableSize = 1 << kTableBits;
constexpr int kTableShift = 23 - kTableBits;

// c ~ 1/m on each interval, kReciprocalBits significant bits
// (scripts/log_float_constants.py).
constexpr int kReciprocalBits = 17;
alignas(64) constexpr double kReciprocal[kTableSize] = {
    0x1.57b8000000000p+0, 0x1.49e1000000000p+0, 0x1.3d1c000000000p+0, 0x1.314b000000000p+0,
    0x1.2653000000000p+0, 0x1.1c1e000000000p+0, 0x1.1298000000000p+0, 0x1.09b0000000000p+0,
    0x1.0000000000000p+0, 0x1.e6a7000000000p-1, 0x1.cb5d000000000p-1, 0x1.b2f9000000000p-1,
    0x1.9d0b000000000p-1, 0x1.8937000000000p-1, 0x1.7735000000000p-1, 0x1.66c6000000000p-1,
};
// ln(1/c) rounded to double, entry for entry.
alignas(64) constexpr double kLogOfInverse[kTableSize] = {
    -0x1.2db7c1e3b42ecp-2, -0x1.03a2232058b04p-2, -0x1.b669f745e2787p-3,
    -0x1.68a4318d6e9ebp-3, -0x1.1db4890cae527p-3, -0x1.aad769de0bda8p-4,
    -0x1.1f31355d6f783p-4, -0x1.304746702854ep-5, 0x0.0p+0,
    0x1.9ff21df65c8bep-5,  0x1.bc58f2dec60d3p-4,  0x1.4de8adad20ce4p-3,
    0x1.b7dae7af24bc4p-3,  0x1.0e4dc13fed475p-2,  0x1.3e4e96c5db6ddp-2,
    0x1.6c2b3223325d9p-2,
};

// Coefficients of Q, lowest degree first (scripts/log_float_constants.py 6 5).
constexpr double kQ0 = -0x1.0000000005e7cp-1;
constexpr double kQ1 = 0x1.5555555560f3ap-2;
constexpr double kQ2 = -0x1.fffff8a58f791p-3;
constexpr double kQ3 = 0x1.999992db65756p-3;
constexpr double kQ4 = -0x1.55ac21d780f1dp-3;
constexpr double kQ5 = 0x1.24e05b371e5bdp-3;
constexpr double kLn2 = ln2::kDouble;

// The 29 bits of a double below float precision: y is near a float midpoint
// when they lie within [2^28 - 2^12, 2^28 + 2^12), that is when
// ((bits + kNearOffset) & kNearMask) == 0 (2^28 + 2^12 = 2^12 - 2^28 modulo 2^29).
constexpr uint64_t kNearHalfWidth = uint64_t{1} << 12;
constexpr uint64_t kNearOffset = (uint64_t{1} << 28) + kNearHalfWidth;
constexpr uint64_t kNearMask = ((uint64_t{1} << 29) - 1) & ~(2 * kNearHalfWidth - 1);

// The table entry of e = bits(x) - kReducedLowBits (x's bits as reduced).
constexpr uint32_t tableIndex(uint32_t e) {
  return (e >> kTableShift) & (kTableSize - 1);
}

// a * b + c rounded twice, as every form but the fused one computes it.
struct SeparateMulAdd {
  template <class Real>
  Real operator()(const Real& a, const Real& b, const Real& c) const {
    return a * b + c;
  }
};

// The constants of logOfReduced as Real values: by default each built from its
// double where it is used; a vector form may read them from memory instead.
template <class Real>
struct Coefficients {
  Real minusOne, q0, q1, q2, q3, q4, q5, ln2;
};

template <class Real>
static inline Coefficients<Real> broadcastCoefficients() {
  return {Real(-1.0), Real(kQ0), Real(kQ1), Real(kQ2), Real(kQ3), Real(kQ4), Real(kQ5), Real(kLn2)};
}

// ln(2^k m) in double from the exact m and k and m's table entry c, ln(1/c),
// as derived above. Real is double or an xsimd batch of doubles; mulAdd
// computes a * b + c, with two roundings or (a vector form on a target with
// fused multiply-add) one, which only takes roundings out of the bound above;
// q holds the constants, the same values however they are read. Static, so
// that no copy compiled for one instruction set can stand in for another's.
template <class Real, class MulAdd = SeparateMulAdd>
static inline Real logOfReduced(const Real& m, const Real& k, const Real& c,
                                const Real& logOfInverse, MulAdd mulAdd = MulAdd(),
                                const Coefficients<Real>& q = broadcastCoefficients<Real>()) {
  const Real r = mulAdd(m, c, q.minusOne);
  // r + r^2 Q(r) by Estrin's scheme, for a short dependency chain.
  const Real r2 = r * r;
  const Real r4 = r2 * r2;
  const Real q01 = mulAdd(q.q1, r, q.q0);
  const Real q23 = mulAdd(q.q3, r, q.q2);
  const Real q45 = mulAdd(q.q5, r, q.q4);
  const Real sum = mulAdd(r4, q45, mulAdd(r2, q23, q01));
  const Real log1pR = mulAdd(r2, sum, r);
  return mulAdd(k, q.ln2, logOfInverse) + log1pR;
}

}  // namespace log_float_core
