// The error bounds that logFloat's midpoint test rests on, measured: the double
// result of the table form (log_float_core.h) and of the quotient form
// (log_float_quotient.h), each with separate and with fused products and sums,
// against ln x in extended precision, for every reduced argument; and the
// table's reduction r = m c - 1 exact for each of them.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/log_float_core.h"
#include "engine/log_float_quotient.h"
#include "tests/log_float/float_bits.h"

namespace {

using log_float_core::kLogOfInverse;
using log_float_core::kReciprocal;

struct FusedMulAdd {
  double operator()(double a, double b, double c) const { return std::fma(a, b, c); }
};

// One form's double result for x = 2^k m, m the float of bits.
using Evaluate = double (*)(uint32_t bits, int k);

double tableSeparate(uint32_t bits, int k) {
  const uint32_t entry = log_float_core::tableIndex(bits - log_float_core::kReducedLowBits);
  return log_float_core::logOfReduced(static_cast<double>(floatOf(bits)), static_cast<double>(k),
                                      kReciprocal[entry], kLogOfInverse[entry]);
}

double tableFused(uint32_t bits, int k) {
  const uint32_t entry = log_float_core::tableIndex(bits - log_float_core::kReducedLowBits);
  return log_float_core::logOfReduced(static_cast<double>(floatOf(bits)), static_cast<double>(k),
                                      kReciprocal[entry], kLogOfInverse[entry], FusedMulAdd());
}

double quotient(uint32_t bits, int k) {
  return log_float_quotient::logOfReduced(static_cast<double>(floatOf(bits)),
                                          static_cast<double>(k));
}

double quotientFused(uint32_t bits, int k) {
  return log_float_quotient::logOfReduced(static_cast<double>(floatOf(bits)),
                                          static_cast<double>(k), FusedMulAdd());
}

struct Form {
  const char* name;
  uint32_t reducedLowBits;
  Evaluate evaluate;
  double log2Bound;  // the bound derived beside the code
};

const Form kForms[] = {
    {"table, separate", log_float_core::kReducedLowBits, tableSeparate, -42.94},
    {"table, fused", log_float_core::kReducedLowBits, tableFused, -42.94},
    {"quotient, separate", log_float_quotient::kReducedLowBits, quotient, -43.08},
    {"quotient, fused", log_float_quotient::kReducedLowBits, quotientFused, -43.08},
};

TEST(LogFloatCore, ReducedArgumentsStayWithinTheBound) {
  // x87's extended long double makes the 2^23 reference logarithms quick; a
  // quad long double (aarch64) is software and slow under emulation, and the
  // double arithmetic measured is the same on every platform.
  if (std::numeric_limits<long double>::digits != 64)
    GTEST_SKIP() << "needs x87's extended long double (64 significant bits)";
  const long double ln2 = std::log(2.0L);
  for (const Form& form : kForms) {
    double worst = 0.0;
    uint32_t worstBits = 0;
    for (uint32_t i = 0; i < (1u << 23); ++i) {
      const uint32_t bits = form.reducedLowBits + i;
      const long double lnM = std::log(static_cast<long double>(floatOf(bits)));
      for (int k = -1; k <= 1; ++k) {
        if (k == 0 && bits == 0x3f800000u) continue;  // ln 1: a fixed result
        const long double exact = k * ln2 + lnM;
        const long double error = std::fabs((form.evaluate(bits, k) - exact) / exact);
        if (error > worst) {
          worst = static_cast<double>(error);
          worstBits = bits;
        }
      }
    }
    EXPECT_LE(worst, std::exp2(form.log2Bound))
        << form.name << ": 2^" << std::log2(worst) << " at m = " << std::hexfloat
        << floatOf(worstBits);
  }
}

TEST(LogFloatCore, TableReductionIsExact) {
  // m * c has at most 24 + kReciprocalBits bits and lies near 1, so r = m c - 1
  // equals its fused counterpart: no rounding.
  static_assert(24 + log_float_core::kReciprocalBits <= 53, "m * c fits a double");
  int inexact = 0;
  for (uint32_t i = 0; i < (1u << 23); ++i) {
    const uint32_t bits = log_float_core::kReducedLowBits + i;
    const double m = floatOf(bits);
    const double c = kReciprocal[log_float_core::tableIndex(i)];
    if (m * c - 1.0 != std::fma(m, c, -1.0)) ++inexact;
  }
  EXPECT_EQ(inexact, 0);
  // The interval that holds 1 has c = 1 and ln(1/c) = 0, so that ln x is
  // evaluated without cancellation near x = 1.
  const uint32_t one = log_float_core::tableIndex(0x3f800000u - log_float_core::kReducedLowBits);
  EXPECT_EQ(kReciprocal[one], 1.0);
  EXPECT_EQ(kLogOfInverse[one], 0.0);
}

}  // namespace
