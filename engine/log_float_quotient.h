// The quotient form of logFloat's double evaluation, which the vector forms
// without fast in-register table permutes take (log_float_simd.h): no table,
// one division. The scalar form and the AVX-512 form take the table form of
// log_float_core.h; both are correctly rounded, so their results agree.
//
// Reduction (integer operations on the float's bits, exact): a positive finite
// float x is x = 2^k * m with m in [kReducedLow, 2 * kReducedLow), that is
// [0.70710677, 1.4142134]; a subnormal x = b * 2^-149 is first read as the
// normal float b. Then ln x = k ln 2 + ln m with, in double,
//   f = m - 1, g = m + 1    exact (Sterbenz; g needs 26 bits)
//   s = f / g               ln m = 2 atanh(s), |s| <= 0.17157289
//   t = s * s               t <= 0.02943726
//   ln m ~ (2s + st (P0 + P1 t)) + (st t^2)(P2 + P3 t + P4 t^2), st = s * t
//   y = k * kLn2 + ln m
//
// Error bound (u = 2^-53; eta the relative error of the approximation
// 2s + s t P(t) to ln m with the coefficients as stored; each product and sum
// counted as rounded, so that a target which fuses a multiply-add, AVX2 with
// FMA, only takes roundings out of it):
//   eta <= 2^-43.1, by evaluating it on 20001 points of [0, t_max] in 60-digit
//   arithmetic (scripts/log_float_constants.py; the error curve equioscillates
//   smoothly, 6 extrema, so the sampled maximum is the maximum to 6 digits).
//   s carries a relative error of u; ln m as a function of s has a relative
//   condition number 2s/((1 - s^2) 2 atanh s) <= 1.02, so 1.02u. Every product
//   and sum below 2s has terms of one sign and at most 6 roundings on any path
//   (t, t^2, st, the steps of P): at most 7u relative to s t P(t), a term below
//   0.0101 of ln m: 0.08u. 2s is exact; the two sums that add the rest to it
//   round twice: 2u. So ln m is within |ln m| (eta + 3.1u) after rounding.
//   k = 0: y = ln m exactly (0 + ln m), relative error eta + 3.1u.
//   k != 0: |ln m| <= ln(2)/2 and |y| >= (|k| - 1/2) ln 2 >= |k| ln(2)/2, so
//   |ln m| <= |y| and |k ln 2| <= 2|y|. kLn2 is ln 2 within 2^-54.7 relative and
//   the product rounds once: 2 (2^-54.8 + u) |y| <= 2.6u |y|; with ln m's error and
//   the final rounding (u), the relative error is at most eta + 6.8u.
//   Fused (AVX2 with FMA): each of P's steps, the two sums onto 2s and
//   k * kLn2 + ln m round once, their products not at all; every count above
//   only shrinks (k != 0: the product's u drops out, eta + 4.8u), so the same
//   eps holds.
//   In every case |y - ln x| <= eps |ln x| with eps = 2^-43.1 + 6.8 * 2^-53
//   < 2^-43.08 (LogFloatCore.ReducedArgumentsStayWithinTheBound measures it
//   over every reduced argument for k = -1, 0, 1, separate and fused: at most
//   2^-43.10 either way, the approximation's own error).
//
// Rounding test. ulp(y) > |y| 2^-53, so the error is below eps (1 + eps) 2^53
// ulp(y) < 2^10 ulp(y). The float grid of y's binade has its midpoints where
// the 29 bits of y below float precision read 2^28; the nearest midpoints of
// other binades are at least 2^27 ulp(y) away. If those 29 bits lie at least
// kNearHalfWidth = 2^12 from 2^28, no midpoint is within the error of y, and y
// rounded to float is ln x correctly rounded. Otherwise (a fraction 2^-16 of the
// inputs) the exact path (the scalar form's) decides. |ln x| lies in [2^-24.01, 104] for x != 1, so
// the float result is normal and the bit-level rounding below is plain.
#pragma once

#include <cstdint>

#include "engine/float_semantics.h"
#include "engine/ln2.h"
#include "engine/log_float_core.h"

namespace log_float_quotient {

// Float bit pattern of the lower end of the reduced interval, ~sqrt(1/2).
constexpr uint32_t kReducedLowBits = 0x3f3504f3u;

// Coefficients of P (scripts/log_float_constants.py 6 5, the quotient form).
constexpr double kP0 = 0x1.5555555564e96p-1;
constexpr double kP1 = 0x1.999998cafbed4p-2;
constexpr double kP2 = 0x1.249323e4dc3c6p-2;
constexpr double kP3 = 0x1.c67ad9ff61580p-3;
constexpr double kP4 = 0x1.8c8c120e42174p-3;
constexpr double kLn2 = ln2::kDouble;

// The midpoint test is log_float_core.h's (kNearOffset, kNearMask).

// The constants of logOfReduced as Real values: by default each built from its
// double where it is used; a vector form may read them from memory instead.
template <class Real>
struct Coefficients {
  Real one, p0, p1, p2, p3, p4, ln2;
};

template <class Real>
static inline Coefficients<Real> broadcastCoefficients() {
  return {Real(1.0), Real(kP0), Real(kP1), Real(kP2), Real(kP3), Real(kP4), Real(kLn2)};
}

// ln(2^k m) in double from the exact m and k, as derived above. Real is double
// or an xsimd batch of doubles; mulAdd computes a * b + c, with two roundings or
// (a vector form on a target with fused multiply-add) one; c holds the
// constants, the same values however they are read. Static, so that no copy
// compiled for one instruction set can stand in for another's.
template <class Real, class MulAdd = log_float_core::SeparateMulAdd>
static inline Real logOfReduced(const Real& m, const Real& k, MulAdd mulAdd = MulAdd(),
                                const Coefficients<Real>& c = broadcastCoefficients<Real>()) {
  const Real f = m - c.one;
  const Real g = m + c.one;
  const Real s = f / g;
  const Real t = s * s;
  // 2s + (s t) P(t) arranged for a short dependency chain: Estrin's scheme, and
  // the leading terms summed apart from the rest.
  const Real t2 = t * t;
  const Real st = s * t;
  const Real p01 = mulAdd(c.p1, t, c.p0);
  const Real p234 = mulAdd(c.p4, t2, mulAdd(c.p3, t, c.p2));
  const Real logM = mulAdd(st * t2, p234, mulAdd(st, p01, s + s));
  return mulAdd(k, c.ln2, logM);
}

}  // namespace log_float_quotient
