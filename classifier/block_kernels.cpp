#include "classifier/block_kernels.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The decision the plain path makes, for positions the fast test leaves open.
inline uchar exactDecision(float sumSq, float sumLog, float N2, float limit, uchar homogeneous,
                           uchar heterogeneous) {
  const float D = logf(sumSq) - ((sumLog * 2.0f) / N2);
  return D >= limit ? heterogeneous : homogeneous;
}

// The block sums of positions first .. count - 1, one at a time.
inline void scalarSums(const float* sq, const float* lg, size_t stride, int N, int first, int count,
                       float* sumSq, float* sumLog) {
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

// ln 2 split so that e * kLn2Hi is exact for every exponent e of a float.
constexpr float kLn2Hi = 0.693359375f;
constexpr float kLn2Lo = -2.12194440e-4f;

// How far the fast statistic must lie from the limit, relative to the size of
// the numbers involved, for its decision to stand. The derivation is beside
// decideKernel.
constexpr float kMarginScale = 1.0f / 131072.0f;  // 2^-17
// Absolute error allowed for the fast logarithm's polynomial (the accuracy
// test holds the polynomial to half of it).
constexpr float kLogError = 4.0e-5f;

}  // namespace

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

namespace {

#define KERNEL_INLINE inline __attribute__((always_inline))

// Vectors of `Bytes` bytes, the register width of the target a kernel is
// compiled for.
template <int Bytes>
struct Vec {
  typedef float f __attribute__((vector_size(Bytes)));
  typedef int32_t i __attribute__((vector_size(Bytes)));
  typedef float unaligned __attribute__((vector_size(Bytes), aligned(4), may_alias));
  typedef uint8_t bytes __attribute__((vector_size(Bytes / 4)));
  static constexpr int lanes = Bytes / 4;
};

// The low byte of every 32-bit lane (each lane holds a byte value or a
// mask), as a vector of bytes.
template <int B, size_t... I>
KERNEL_INLINE typename Vec<B>::bytes narrowLanes(typename Vec<B>::i v, std::index_sequence<I...>) {
  typedef uint8_t all __attribute__((vector_size(B)));
  const all b = (all)v;
  return __builtin_shufflevector(b, b, (4 * I)...);
}
template <int B>
KERNEL_INLINE typename Vec<B>::bytes narrow(typename Vec<B>::i v) {
  return narrowLanes<B>(v, std::make_index_sequence<B / 4>());
}

template <int B>
KERNEL_INLINE typename Vec<B>::f load(const float* p) {
  return *reinterpret_cast<const typename Vec<B>::unaligned*>(p);
}
template <int B>
KERNEL_INLINE void store(float* p, typename Vec<B>::f v) {
  *reinterpret_cast<typename Vec<B>::unaligned*>(p) = v;
}

// G groups of adjacent positions, a vector each, are summed at once, so that 2 * G
// independent chains of additions are in flight. Each lane adds exactly the
// values the scalar loop adds, in the same order, from the same 0.
template <int B, int G>
KERNEL_INLINE void blockSumsKernel(const float* sq, const float* lg, size_t stride, int N,
                                   int count, float* sumSq, float* sumLog) {
  typedef typename Vec<B>::f vf;
  constexpr int kLanes = Vec<B>::lanes;
  int j = 0;
  for (; j + G * kLanes <= count; j += G * kLanes) {
    vf s[G], l[G];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) s[g] = l[g] = vf{};
    for (int r = 0; r < N; ++r) {
      const float* ps = sq + r * stride + j;
      const float* pl = lg + r * stride + j;
      for (int c = 0; c < N; ++c) {
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
          s[g] += load<B>(ps + c + g * kLanes);
          l[g] += load<B>(pl + c + g * kLanes);
        }
      }
    }
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
      store<B>(sumSq + j + g * kLanes, s[g]);
      store<B>(sumLog + j + g * kLanes, l[g]);
    }
  }
  for (; j + kLanes <= count; j += kLanes) {
    vf s = vf{}, l = vf{};
    for (int r = 0; r < N; ++r) {
      const float* ps = sq + r * stride + j;
      const float* pl = lg + r * stride + j;
      for (int c = 0; c < N; ++c) {
        s += load<B>(ps + c);
        l += load<B>(pl + c);
      }
    }
    store<B>(sumSq + j, s);
    store<B>(sumLog + j, l);
  }
  scalarSums(sq, lg, stride, N, j, count, sumSq, sumLog);
}

// ln x for normal positive finite x, to within kLogError (the accuracy test
// measures the bound over every reduced argument). x = 2^e m with m in
// [sqrt(1/2), sqrt(2)), both found exactly from the bits; ln m = ln(1 + z),
// z = m - 1 (exact), by a degree-5 polynomial fitted to ln(1 + z) on that
// interval; ln x = ln m + e ln 2 with ln 2 split in two. No division.
template <int B>
KERNEL_INLINE typename Vec<B>::f approxLogKernel(typename Vec<B>::f x) {
  typedef typename Vec<B>::f vf;
  typedef typename Vec<B>::i vi;
  const vi bits = (vi)x;
  vi e = (bits >> 23) - 127;
  vf m = (vf)((bits & 0x007FFFFF) | 0x3F800000);
  const vi big = m > 1.41421356f;
  m = (vf)(((vi)m & ~big) | ((vi)(m * 0.5f) & big));
  e = e - big;
  const vf z = m - 1.0f;
  const vf p = (((0.179630306f * z - 0.272192107f) * z + 0.335869449f) * z - 0.499336501f) * z;
  const vf lnm = z + z * p;
  const vf ef = __builtin_convertvector(e, vf);
  return (lnm + ef * kLn2Lo) + ef * kLn2Hi;
}

// Why a decision from the fast logarithm equals the plain one.
//
// The plain path decides D >= limit with D = fl(L - q), L = logf(s) and
// q = fl(fl(l * 2) / N2). Here y is the fast logarithm, q' = fl(fl(l * 2) *
// fl(1 / N2)), and X = |y| + |q'| + |limit|; u = 2^-24.
//   1. |y - ln s| <= kLogError + 4 u |ln s|: the polynomial's error on the
//      reduced argument, which the accuracy test bounds by half of
//      kLogError over every float in [sqrt(1/2), sqrt(2)), plus the rounding
//      of the two additions of e ln 2 (and the split of ln 2, below 2^-29 e).
//   2. |L - ln s| <= 8 u |ln s|: the platform's logf is assumed within 4 ulp
//      (glibc documents below 1).
//   3. |q' - q| <= 3 u |q|: one more rounding of 1 / N2 and of the product.
//   4. fl() is monotone and limit is a float, so L - q >= limit gives
//      D >= limit, and L - q < limit - ulp(limit) gives D < limit; ulp(limit)
//      is at most 2 u |limit|.
//   5. The test is made in single precision: d = fl(fl(y - q') - limit) adds
//      at most 3 u X.
// Together, |d - (L - q - limit)| stays below kLogError + 21 u X (|ln s| <=
// |y| + kLogError). A lane is settled only when |d| exceeds
// kLogError + 2^-17 X, that is by 128 u X instead of 21 u X. Lanes with s not
// normal, or q' not finite, or a limit that is not finite, take the plain
// computation; so do the lanes within the margin (rare: |d| is below about
// 4e-5 for them).
template <int B>
KERNEL_INLINE void decideKernel(const float* sumSq, const float* sumLog, int count, float N2,
                                float limit, uchar homogeneous, uchar heterogeneous, uchar* out) {
  typedef typename Vec<B>::f vf;
  typedef typename Vec<B>::i vi;
  constexpr int kLanes = Vec<B>::lanes;
  int j = 0;
  if (std::isfinite(limit)) {
    const float limitSize = std::fabs(limit);
    const float inverseN2 = 1.0f / N2;
    // In chunks: first every lane decides, without branches, marking the
    // lanes it cannot settle; then those few take the plain computation.
    constexpr int kChunk = 64;
    for (; j + kChunk <= count; j += kChunk) {
      alignas(16) uint8_t open[kChunk];
#pragma GCC unroll 2
      for (int v = 0; v < kChunk; v += kLanes) {
        const vf s = load<B>(sumSq + j + v);
        const vf q = (load<B>(sumLog + j + v) * 2.0f) * inverseN2;
        const vf y = approxLogKernel<B>(s);
        const vi usable = (s >= FLT_MIN) & (s <= FLT_MAX) & (q >= -FLT_MAX) & (q <= FLT_MAX);
        const vf margin =
            ((vf)((vi)y & 0x7FFFFFFF) + (vf)((vi)q & 0x7FFFFFFF) + limitSize) * kMarginScale +
            kLogError;
        const vf d = (y - q) - limit;
        const vi above = (d >= margin) & usable;
        const vi below = (d < -margin) & usable;
        const vi value = (above & heterogeneous) | (~above & homogeneous);
        const typename Vec<B>::bytes decided = narrow<B>(value);
        std::memcpy(out + j + v, &decided, kLanes);
        const typename Vec<B>::bytes unsettled = narrow<B>(~(above | below));
        std::memcpy(open + v, &unsettled, kLanes);
      }
      for (int w = 0; w < kChunk; w += 8) {
        uint64_t word;
        std::memcpy(&word, open + w, 8);
        if (word == 0) continue;
        for (int k = w; k < w + 8; ++k) {
          if (open[k]) {
            out[j + k] =
                exactDecision(sumSq[j + k], sumLog[j + k], N2, limit, homogeneous, heterogeneous);
          }
        }
      }
    }
  }
  for (; j < count; ++j)
    out[j] = exactDecision(sumSq[j], sumLog[j], N2, limit, homogeneous, heterogeneous);
}

__attribute__((target("avx512f"))) void sumsAvx512(const float* sq, const float* lg, size_t stride,
                                                   int N, int count, float* sumSq, float* sumLog) {
  blockSumsKernel<64, 4>(sq, lg, stride, N, count, sumSq, sumLog);
}
__attribute__((target("avx512f"))) void decideAvx512(const float* sumSq, const float* sumLog,
                                                     int count, float N2, float limit,
                                                     uchar homogeneous, uchar heterogeneous,
                                                     uchar* out) {
  decideKernel<64>(sumSq, sumLog, count, N2, limit, homogeneous, heterogeneous, out);
}
__attribute__((target("avx2"))) void sumsAvx2(const float* sq, const float* lg, size_t stride,
                                              int N, int count, float* sumSq, float* sumLog) {
  blockSumsKernel<32, 4>(sq, lg, stride, N, count, sumSq, sumLog);
}
__attribute__((target("avx2"))) void decideAvx2(const float* sumSq, const float* sumLog, int count,
                                                float N2, float limit, uchar homogeneous,
                                                uchar heterogeneous, uchar* out) {
  decideKernel<32>(sumSq, sumLog, count, N2, limit, homogeneous, heterogeneous, out);
}
void sumsBaseline(const float* sq, const float* lg, size_t stride, int N, int count, float* sumSq,
                  float* sumLog) {
  blockSumsKernel<16, 4>(sq, lg, stride, N, count, sumSq, sumLog);
}
void decideBaseline(const float* sumSq, const float* sumLog, int count, float N2, float limit,
                    uchar homogeneous, uchar heterogeneous, uchar* out) {
  decideKernel<16>(sumSq, sumLog, count, N2, limit, homogeneous, heterogeneous, out);
}

const BlockKernels kAvx512{"avx512f", sumsAvx512, decideAvx512};
const BlockKernels kAvx2{"avx2", sumsAvx2, decideAvx2};
const BlockKernels kBaseline{"sse2", sumsBaseline, decideBaseline};

}  // namespace

const BlockKernels& bestBlockKernels() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return kAvx512;
  if (__builtin_cpu_supports("avx2")) return kAvx2;
  return kBaseline;
}

std::vector<BlockKernels> supportedBlockKernels() {
  __builtin_cpu_init();
  std::vector<BlockKernels> kernels;
  if (__builtin_cpu_supports("avx512f")) kernels.push_back(kAvx512);
  if (__builtin_cpu_supports("avx2")) kernels.push_back(kAvx2);
  kernels.push_back(kBaseline);
  return kernels;
}

float approxLog(float x) {
  const Vec<16>::f v = Vec<16>::f{} + x;
  return approxLogKernel<16>(v)[0];
}

#else  // Compilers without GNU vector extensions: the scalar loops.

namespace {

void sumsScalar(const float* sq, const float* lg, size_t stride, int N, int count, float* sumSq,
                float* sumLog) {
  scalarSums(sq, lg, stride, N, 0, count, sumSq, sumLog);
}

void decideScalar(const float* sumSq, const float* sumLog, int count, float N2, float limit,
                  uchar homogeneous, uchar heterogeneous, uchar* out) {
  for (int j = 0; j < count; ++j)
    out[j] = exactDecision(sumSq[j], sumLog[j], N2, limit, homogeneous, heterogeneous);
}

const BlockKernels kScalar{"scalar", sumsScalar, decideScalar};

}  // namespace

const BlockKernels& bestBlockKernels() {
  return kScalar;
}
std::vector<BlockKernels> supportedBlockKernels() {
  return {kScalar};
}
float approxLog(float x) {
  return logf(x);
}

#endif
