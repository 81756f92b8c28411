// The classification's kernels, written once over xsimd batches of the
// architecture A, and the variants of the families BlockKernels and
// ApproxLogKernels for one target: included by that target's
// block_kernels_<target>.cpp (see engine/kernel_file_target.h), compiled
// for it.
#pragma once

// GCC 12's own AVX-512 headers start some intrinsics from a register that
// is deliberately undefined, which its -Wuninitialized reports once inlined.
#if defined(__AVX512F__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "engine/kernel_file_target.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "classifier/block_kernels.h"
#include "classifier/block_kernels_testing.h"
#include "classifier/decision_bytes.h"
#include "classifier/decision_rule.h"
#include "classifier/interleave_tiles.h"
#include "classifier/interleaved_runs.h"
#include "classifier/statistic_rule.h"
#include "engine/inline_hints.h"
#include "engine/ln2.h"
#include "engine/log_float_simd.h"
#include "engine/xsimd_compat.h"

namespace VORAL_SIMD_NAMESPACE {

template <class A>
using FloatBatch = xsimd::batch<float, A>;
template <class A>
using IntBatch = xsimd::batch<int32_t, A>;

using xsimd_compat::laneBits;

// The bits of sqrt(1/2) rounded to single precision.
constexpr int32_t kSqrtHalfBits = 0x3F3504F3;

// |x| and whether x is finite, from the bits (std::fabs and std::isfinite
// are inline functions shared with the baseline code: without optimisation
// this file would emit copies of them compiled for its target).
inline uint32_t floatBits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}
inline float magnitude(float x) {
  const uint32_t bits = floatBits(x) & 0x7FFFFFFFu;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}
inline bool isFinite(float x) {
  return (floatBits(x) & 0x7FFFFFFFu) < 0x7F800000u;
}

// The index of the lowest set bit of a nonzero word.
inline int lowestBit(uint32_t bits) {
  int k = 0;
  while (!(bits & 1u)) {
    bits >>= 1;
    ++k;
  }
  return k;
}

// The logarithm of every element of a row, a batch at a time; a row that
// does not fill the last batch ends with one that overlaps the batch before.
template <class A>
void logRowKernel(const float* in, float* out, int count) {
  using B = FloatBatch<A>;
  constexpr int L = static_cast<int>(B::size);
  if (count < L) {
    for (int k = 0; k < count; ++k) out[k] = logFloat(in[k]);
    return;
  }
  int k = 0;
  for (; k + L <= count; k += L) logFloat(B::load_unaligned(in + k)).store_unaligned(out + k);
  if (k < count) logFloat(B::load_unaligned(in + count - L)).store_unaligned(out + count - L);
}

// The interleaved block of a run (squared or not): its span of P + N - 1
// vectors in tiles of L, the last tile overlapping the one before when the
// span does not fill it.
template <class A>
void interleaveKernel(const float* row, int count, int P, int N, bool square, float* block) {
  constexpr int L = static_cast<int>(FloatBatch<A>::size);
  const int span = P + N - 1;
  const float* segment[L];
  for (int k = 0; k < L; ++k) segment[k] = row + laneStart(k, count, P);
  if (span < L) {
    for (int u = 0; u < span; ++u)
      for (int k = 0; k < L; ++k) {
        const float x = segment[k][u];
        block[u * L + k] = square ? x * x : x;
      }
    return;
  }
  for (int u = 0;; u += L) {
    if (u + L > span) u = span - L;
    const float* tile[L];
    for (int k = 0; k < L; ++k) tile[k] = segment[k] + u;
    transposeFloatTile<L>(tile, square, block + u * L);
    if (u + L == span) break;
  }
}

// G adjacent positions of every lane are summed at once, so that 2 * G
// independent chains of additions are in flight. Each lane adds exactly the
// values the scalar loop adds, in the same order, from the same 0, and every
// vector it reads is one aligned line of the interleaved block.
//
// Column j of a window row is column j - g of position g's window, so each
// of the N + G - 1 columns a group covers is loaded once and added to every
// sum whose window holds it, and the columns go in order, which keeps each
// sum's order. A column's vectors are used as soon as they are loaded: a
// loop that carried loaded vectors over to the next column would move them
// from register to register, and those moves took the add ports from the
// sums (Skylake-SP does not eliminate moves of 512-bit registers).
template <int Lo, int Hi, class B, int... g>
VORAL_FORCE_INLINE void addToSums(B vs, B vl, B* s, B* l, std::integer_sequence<int, g...>) {
  ((g >= Lo && g <= Hi ? (s[g] += vs, l[g] += vl, 0) : 0), ...);
}

// Column j of a window row of N known at compile time goes to the sums of
// positions j - N + 1 to j.
template <int N, int G, class B, int... j>
VORAL_FORCE_INLINE void addRowOfN(const float* ps, const float* pl, B* s, B* l,
                                  std::integer_sequence<int, j...>) {
  constexpr int L = static_cast<int>(B::size);
  (addToSums<(j - N + 1 > 0 ? j - N + 1 : 0), (j < G - 1 ? j : G - 1)>(
       B::load_unaligned(ps + j * L), B::load_unaligned(pl + j * L), s, l,
       std::make_integer_sequence<int, G>()),
   ...);
}

// The first G - 1 columns of a row start the sums of positions 0 to j...
template <int G, class B, int... j>
VORAL_FORCE_INLINE void addRowStart(const float* ps, const float* pl, B* s, B* l,
                                    std::integer_sequence<int, j...>) {
  constexpr int L = static_cast<int>(B::size);
  (addToSums<0, j>(B::load_unaligned(ps + j * L), B::load_unaligned(pl + j * L), s, l,
                   std::make_integer_sequence<int, G>()),
   ...);
}

// ...and the last G - 1, columns N + k, end those of positions k + 1 on.
template <int G, class B, int... k>
VORAL_FORCE_INLINE void addRowEnd(const float* ps, const float* pl, B* s, B* l,
                                  std::integer_sequence<int, k...>) {
  constexpr int L = static_cast<int>(B::size);
  (addToSums<k + 1, G - 1>(B::load_unaligned(ps + k * L), B::load_unaligned(pl + k * L), s, l,
                           std::make_integer_sequence<int, G>()),
   ...);
}

// A window row of N of at least G - 1 known only at run time: its columns
// from G - 1 to N - 1 go to every sum.
template <int G, class B>
VORAL_FORCE_INLINE void addRowOfAnyN(const float* ps, const float* pl, int N, B* s, B* l) {
  constexpr int L = static_cast<int>(B::size);
  if constexpr (G > 1) addRowStart<G>(ps, pl, s, l, std::make_integer_sequence<int, G - 1>());
  for (int j = G - 1; j < N; ++j) {
    const B vs = B::load_unaligned(ps + j * L), vl = B::load_unaligned(pl + j * L);
    for (int g = 0; g < G; ++g) {
      s[g] += vs;
      l[g] += vl;
    }
  }
  const size_t end = static_cast<size_t>(N) * L;
  if constexpr (G > 1)
    addRowEnd<G>(ps + end, pl + end, s, l, std::make_integer_sequence<int, G - 1>());
}

// A window row of the group's windows; NT is N when it is known at compile
// time, 0 otherwise.
template <int G, int NT, class B>
VORAL_FORCE_INLINE void addWindowRow(const float* ps, const float* pl, int N, B* s, B* l) {
  if constexpr (NT > 0)
    addRowOfN<NT, G>(ps, pl, s, l, std::make_integer_sequence<int, NT + G - 1>());
  else
    addRowOfAnyN<G>(ps, pl, N, s, l);
}

// NT is N when it is known at compile time, 0 otherwise; then N is at least
// G - 1.
template <class A, int G, int NT>
VORAL_FORCE_INLINE void sumInterleavedGroups(const float* sq, const float* lg, size_t stride,
                                             int Nrun, int t, float* sumSq, float* sumLog) {
  using B = FloatBatch<A>;
  constexpr int L = static_cast<int>(B::size);
  const int N = NT > 0 ? NT : Nrun;
  B s[G], l[G];
  const float* ps = sq + static_cast<size_t>(t) * L;
  const float* pl = lg + static_cast<size_t>(t) * L;
  // The first row apart, so that its additions to 0 write the sums' own
  // registers instead of copies of one zeroed register.
  for (int g = 0; g < G; ++g) s[g] = l[g] = B(0.0f);
  addWindowRow<G, NT>(ps, pl, N, s, l);
  for (int r = 1; r < N; ++r) addWindowRow<G, NT>(ps + r * stride, pl + r * stride, N, s, l);
  for (int g = 0; g < G; ++g) {
    s[g].store_unaligned(sumSq + (t + g) * L);
    l[g].store_unaligned(sumLog + (t + g) * L);
  }
}

// A run whose P is not a multiple of G ends with a group that overlaps the
// one before: its lanes compute the same sums again.
template <class A, int NT>
void blockSumsOfN(const float* sq, const float* lg, size_t stride, int N, int P, float* sumSq,
                  float* sumLog) {
  // Targets with 32 vector registers keep 16 chains of sums, the others 8;
  // blocks up to 4 by 4 run faster with 8 everywhere (measured: the stage
  // table's sums at N = 3 went from 1.6-1.9 to 1.04-1.06 of the add bound).
  constexpr bool kWide = FloatBatch<A>::size == 16 || XSIMD_WITH_NEON64;
  constexpr int G = kWide && !(NT > 0 && NT <= 4) ? 8 : 4;
  if (P < G || (NT == 0 && N < G - 1)) {
    for (int t = 0; t < P; ++t) sumInterleavedGroups<A, 1, NT>(sq, lg, stride, N, t, sumSq, sumLog);
    return;
  }
  for (int t = 0;; t += G) {
    if (t + G > P) t = P - G;
    sumInterleavedGroups<A, G, NT>(sq, lg, stride, N, t, sumSq, sumLog);
    if (t + G == P) break;
  }
}

// The common small blocks with their size fixed at compile time.
template <class A>
void blockSumsKernel(const float* sq, const float* lg, size_t stride, int N, int P, float* sumSq,
                     float* sumLog) {
  switch (N) {
    case 2:
      return blockSumsOfN<A, 2>(sq, lg, stride, N, P, sumSq, sumLog);
    case 3:
      return blockSumsOfN<A, 3>(sq, lg, stride, N, P, sumSq, sumLog);
    case 4:
      return blockSumsOfN<A, 4>(sq, lg, stride, N, P, sumSq, sumLog);
    case 5:
      return blockSumsOfN<A, 5>(sq, lg, stride, N, P, sumSq, sumLog);
    case 6:
      return blockSumsOfN<A, 6>(sq, lg, stride, N, P, sumSq, sumLog);
    case 7:
      return blockSumsOfN<A, 7>(sq, lg, stride, N, P, sumSq, sumLog);
    case 8:
      return blockSumsOfN<A, 8>(sq, lg, stride, N, P, sumSq, sumLog);
    case 9:
      return blockSumsOfN<A, 9>(sq, lg, stride, N, P, sumSq, sumLog);
    case 11:
      return blockSumsOfN<A, 11>(sq, lg, stride, N, P, sumSq, sumLog);
    default:
      return blockSumsOfN<A, 0>(sq, lg, stride, N, P, sumSq, sumLog);
  }
}

// A run's decisions back in order, by tiles of 16 positions of every lane,
// the last tile overlapping the one before; runs of fewer than 16 positions
// a lane one byte at a time.
template <class A>
void deinterleaveKernel(const uint8_t* in, int count, int P, uint8_t* out) {
  constexpr int L = static_cast<int>(FloatBatch<A>::size);
  uint8_t* lane[L];
  for (int k = 0; k < L; ++k) lane[k] = out + laneStart(k, count, P);
  if (P < 16) {
    for (int k = 0; k < L; ++k)
      for (int t = 0; t < P; ++t) lane[k][t] = in[t * L + k];
    return;
  }
  for (int t = 0;; t += 16) {
    if (t + 16 > P) t = P - 16;
    uint8_t* rows[L];
    for (int k = 0; k < L; ++k) rows[k] = lane[k] + t;
    transposeByteTile<L>(in + t * L, rows);
    if (t + 16 == P) break;
  }
}

// ln x for normal positive finite x, to within kLogError (the accuracy test
// measures the bound over every reduced argument). x = 2^e m with m in
// [sqrt(1/2), sqrt(2)), both found exactly from the bits: x's bits less
// those of sqrt(1/2) hold e in their exponent field, and taking e out of x's
// exponent leaves m. ln m = ln(1 + z), z = m - 1 (exact), by a degree-5
// polynomial fitted to ln(1 + z) on that interval; ln x = ln m + e ln 2 with
// ln 2 rounded to single precision (decision_rule.h bounds what that adds).
// No division.
// Where the target fuses multiply-adds (log_float_simd::fusesMultiplyAdds),
// each product and the sum after it round once: the error only shrinks, and
// the accuracy test bounds every variant as it is built. Elsewhere mulAdd is
// a product and a sum, which give the bits of the unfused form.
template <class A>
FloatBatch<A> approxLogKernel(const FloatBatch<A>& x) {
  using B = FloatBatch<A>;
  using I = IntBatch<A>;
  const I bits = xsimd_compat::bitwiseCast<int32_t>(x);
  const I offset = bits - I(kSqrtHalfBits);
  const I e = offset >> 23;
  const B m = xsimd_compat::bitwiseCast<float>(bits - (offset & I(~0x007FFFFF)));
  const B z = m - B(1.0f);
  const log_float_simd::FusedMulAdd<A> mulAdd;
  B p = mulAdd(B(0.179630306f), z, B(-0.272192107f));
  p = mulAdd(p, z, B(0.335869449f));
  p = mulAdd(p, z, B(-0.499336501f)) * z;
  return mulAdd(xsimd_compat::batchCast<float>(e), B(ln2::kFloat), mulAdd(z, p, z));
}

// The plain computation for the lanes of the batch at j whose bits are set
// in `open`: kept out of line, so that the loop of the fast test stays in
// registers.
VORAL_NOINLINE inline void settleOpenLanes(const float* sumSq, const float* sumLog, int j,
                                           uint32_t open, float N2, float limit,
                                           uint8_t homogeneous, uint8_t heterogeneous,
                                           uint8_t* out) {
  while (open != 0) {
    const int k = lowestBit(open);
    out[j + k] = exactDecision(sumSq[j + k], sumLog[j + k], N2, limit, homogeneous, heterogeneous);
    open &= open - 1u;
  }
}

// What every batch of one call's decisions shares: limitMargin is the part
// of the margin that comes from the limit, |limit| 2^-17 + kLogError.
template <class A>
struct DecideConstants {
  FloatBatch<A> inverseN2, limit, limitMargin;
  DecisionBytes<A> bytes;
};

// A float is normal, positive and finite when its bits less FLT_MIN's are
// below 0x7F000000 as unsigned words: the test here in signed words (both
// sides moved by 2^31), which every instruction set compares.
constexpr int32_t kNormalShift = 0x7F800000;
constexpr int32_t kNormalBound = -0x01000000;

// The decisions of one batch of positions starting at j: every lane decides
// without branches and marks whether the fast test settled it (see
// decision_rule.h for why a settled decision equals the plain one). Sets the
// lanes that the test finds heterogeneous, and returns the bits of the
// unsettled few for the plain computation, which overwrites their bytes.
template <class A>
inline uint32_t decideBatch(const float* sumSq, const float* sumLog, int j,
                            const DecideConstants<A>& k,
                            xsimd::batch_bool<float, A>& heterogeneous) {
  using B = FloatBatch<A>;
  using I = IntBatch<A>;
  constexpr int L = static_cast<int>(B::size);
  const B s = B::load_unaligned(sumSq + j);
  const B q = (B::load_unaligned(sumLog + j) * B(2.0f)) * k.inverseN2;
  const B y = approxLogKernel<A>(s);
  const auto normal = xsimd_compat::boolCast<float>(
      xsimd_compat::bitwiseCast<int32_t>(s) + I(kNormalShift) < I(kNormalBound));
  const B margin = (xsimd::abs(y) + xsimd::abs(q)) * B(kMarginScale) + k.limitMargin;
  const B d = (y - q) - k.limit;
  // Strict: an infinite or NaN margin (q not finite) settles nothing.
  heterogeneous = d > margin;
  const auto settled = (xsimd::abs(d) > margin) & normal;
  return ~laneBits(settled) & ((1u << L) - 1u);
}

template <class A>
void decideKernel(const float* sumSq, const float* sumLog, int count, float N2, float limit,
                  uint8_t homogeneous, uint8_t heterogeneous, uint8_t* out) {
  using B = FloatBatch<A>;
  using Lanes = xsimd::batch_bool<float, A>;
  constexpr int L = static_cast<int>(B::size);
  constexpr int G = DecisionBytes<A>::kGroup;
  if (!isFinite(limit) || count < L) {
    for (int j = 0; j < count; ++j)
      out[j] = exactDecision(sumSq[j], sumLog[j], N2, limit, homogeneous, heterogeneous);
    return;
  }
  const DecideConstants<A> k{B(1.0f / N2), B(limit), B(magnitude(limit) * kMarginScale + kLogError),
                             DecisionBytes<A>(homogeneous, heterogeneous)};
  // G batches whose bytes go out in one store at a time, then single ones;
  // the last overlaps the one before when the run does not fill it.
  int j = 0;
  for (; j + G * L <= count; j += G * L) {
    Lanes chosen[G];
    uint32_t open = 0;
    for (int g = 0; g < G; ++g)
      open |= decideBatch<A>(sumSq, sumLog, j + g * L, k, chosen[g]) << (g * L);
    k.bytes.storeGroup(chosen, out + j);
    if (open != 0)
      settleOpenLanes(sumSq, sumLog, j, open, N2, limit, homogeneous, heterogeneous, out);
  }
  for (; j < count; j += L) {
    if (j + L > count) j = count - L;
    Lanes chosen;
    const uint32_t open = decideBatch<A>(sumSq, sumLog, j, k, chosen);
    k.bytes.store(chosen, out + j);
    if (open != 0)
      settleOpenLanes(sumSq, sumLog, j, open, N2, limit, homogeneous, heterogeneous, out);
  }
}

// The next float above and below every lane of a batch of finite floats,
// as nextFloatUp and nextFloatDown (statistic_rule.h) step: away from or
// towards zero by one in the bits, both zeros to the smallest subnormal of
// the direction.
template <class A>
VORAL_FORCE_INLINE FloatBatch<A> nextUpBatch(const FloatBatch<A>& x) {
  using I = IntBatch<A>;
  const I bits = xsimd_compat::bitwiseCast<int32_t>(x);
  const I sign = bits >> 31;  // -1 for a negative lane, 0 otherwise
  const I stepped = bits + (I(1) + sign + sign);
  return xsimd_compat::select(x == FloatBatch<A>(0.0f), xsimd_compat::bitwiseCast<float>(I(1)),
                              xsimd_compat::bitwiseCast<float>(stepped));
}
template <class A>
VORAL_FORCE_INLINE FloatBatch<A> nextDownBatch(const FloatBatch<A>& x) {
  using I = IntBatch<A>;
  const I bits = xsimd_compat::bitwiseCast<int32_t>(x);
  const I sign = bits >> 31;
  const I stepped = bits - (I(1) + sign + sign);
  const I negativeSubnormal(static_cast<int32_t>(0x80000001u));
  return xsimd_compat::select(x == FloatBatch<A>(0.0f),
                              xsimd_compat::bitwiseCast<float>(negativeSubnormal),
                              xsimd_compat::bitwiseCast<float>(stepped));
}

// statisticFromDecisionValue for a batch: the same start and the same steps
// in every finite lane, each lane stepping until its own test settles; the
// other lanes keep D.
template <class A>
VORAL_FORCE_INLINE FloatBatch<A> statisticBatch(const FloatBatch<A>& s, const FloatBatch<A>& l,
                                                const FloatBatch<A>& N2, const FloatBatch<A>& c) {
  using B = FloatBatch<A>;
  const B D = logFloat(s) - xsimd_compat::divide(l * B(2.0f), N2);
  const auto finite = xsimd::abs(D) <= B(FLT_MAX);
  B x = (D - c) + (nextUpBatch<A>(D) - D) * B(0.5f);
  for (auto down = finite & (x + c > D); xsimd::any(down); down = finite & (x + c > D))
    x = xsimd_compat::select(down, nextDownBatch<A>(x), x);
  for (;;) {
    const B up = nextUpBatch<A>(x);
    const auto further = finite & (up + c <= D);
    if (!xsimd::any(further)) break;
    x = xsimd_compat::select(further, up, x);
  }
  return xsimd_compat::select(finite, x, D);
}

// The statistics of a run's positions a batch at a time, the last batch
// overlapping the one before when the run does not fill it.
template <class A>
void statisticKernel(const float* sumSq, const float* sumLog, int count, float N2, float c,
                     float* out) {
  using B = FloatBatch<A>;
  constexpr int L = static_cast<int>(B::size);
  if (count < L) {
    for (int j = 0; j < count; ++j) out[j] = plainStatistic(sumSq[j], sumLog[j], N2, c);
    return;
  }
  const B n2(N2), cb(c);
  for (int j = 0;; j += L) {
    if (j + L > count) j = count - L;
    statisticBatch<A>(B::load_unaligned(sumSq + j), B::load_unaligned(sumLog + j), n2, cb)
        .store_unaligned(out + j);
    if (j + L == count) break;
  }
}

// A run's statistics back in order, by tiles of L positions of every lane
// (a register transpose each), the last tile overlapping the one before;
// runs of fewer than L positions a lane one value at a time.
template <class A>
void deinterleaveFloatsKernel(const float* in, int count, int P, float* out) {
  constexpr int L = static_cast<int>(FloatBatch<A>::size);
  float* lane[L];
  for (int k = 0; k < L; ++k) lane[k] = out + laneStart(k, count, P);
  if (P < L) {
    for (int k = 0; k < L; ++k)
      for (int t = 0; t < P; ++t) lane[k][t] = in[t * L + k];
    return;
  }
  for (int t = 0;; t += L) {
    if (t + L > P) t = P - L;
    const float* positions[L];
    for (int u = 0; u < L; ++u) positions[u] = in + (t + u) * L;
    alignas(64) float tile[L * L];  // row k: lane k's positions t .. t + L - 1
    transposeFloatTile<L>(positions, false, tile);
    for (int k = 0; k < L; ++k) std::memcpy(lane[k] + t, tile + k * L, sizeof(float) * L);
    if (t + L == P) break;
  }
}

template <class A>
void approxLogRowKernel(const float* in, float* out, int count) {
  using B = FloatBatch<A>;
  for (int k = 0; k < count; ++k) out[k] = approxLogKernel<A>(B(in[k])).get(0);
}

template <>
const BlockKernels* variant<BlockKernels>() {
  return tableIf<SimdArch, BlockKernels>([](auto arch) {
    using A = decltype(arch);
    return BlockKernels{kTargetName,
                        static_cast<int>(FloatBatch<A>::size),
                        logRowKernel<A>,
                        interleaveKernel<A>,
                        blockSumsKernel<A>,
                        decideKernel<A>,
                        deinterleaveKernel<A>,
                        statisticKernel<A>,
                        deinterleaveFloatsKernel<A>};
  });
}

template <>
const ApproxLogKernels* variant<ApproxLogKernels>() {
  return tableIf<SimdArch, ApproxLogKernels>([](auto arch) {
    using A = decltype(arch);
    return ApproxLogKernels{kTargetName, approxLogRowKernel<A>};
  });
}

}  // namespace VORAL_SIMD_NAMESPACE
