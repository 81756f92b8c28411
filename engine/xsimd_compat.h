// The one place where the kernels meet what differs between xsimd releases.
// The kernels are written against the functions here, which take the form
// that the xsimd being compiled against has:
//
//   bitwiseCast<T>(x)   the bits of batch x as a batch of T. Up to 10.x
//                       xsimd::bitwise_cast takes the batch type to produce,
//                       from 11.0 on the element type.
//   boolCast<T>(b)      the lanes of comparison b as a comparison of T
//                       (same width): 8.x's bool_cast, batch_bool_cast
//                       from 9.0 on.
//   batchCast<T>(x)     the values of x converted to T (int32 to float and
//                       back), the same call in every release, kept here
//                       with the other conversions.
//   select(c, t, f)     xsimd::select, also for integer batches with
//                       AVX-512BW compiled without optimisation: before
//                       13.0 xsimd's AVX-512BW select of integers switches
//                       on the lane width, and its 8- and 16-bit branches,
//                       compiled for 32-bit lanes too, hand the batches to
//                       intrinsics that GCC defines as macros at -O0, whose
//                       C casts a batch does not take. Lanes of 32 and 64
//                       bits take the blend that xsimd's own branch for them
//                       takes, so the bits are the same.
//   divide(a, b)        a / b for batches of floats, correctly rounded in
//                       every lane. xsimd 8.1's float division on NEON64
//                       falls back to the 32-bit NEON form, a reciprocal
//                       estimate refined by two Newton steps, which is off
//                       by an ulp at times: the NEON64 division instruction
//                       instead, on every release.
//   laneBits(b)         one bit per lane of comparison b, lane 0 in bit 0.
//                       batch_bool::mask() where the release has a native
//                       one for the instruction set: from 9.0 on x86, from
//                       14.1 on NEON (before, NEON's mask() stores the lanes
//                       and loops); otherwise from the register itself.
//
// Every function is a template on the architecture, so that the copies
// compiled for different instruction sets carry different names and none
// can stand in for another at link time. The supported releases are 8.1 to
// 14.x; the build systems check the same range before anything compiles.
#pragma once

#include <cstdint>
#include <type_traits>

#include <xsimd/config/xsimd_config.hpp>

#if !defined(XSIMD_VERSION_MAJOR) || XSIMD_VERSION_MAJOR < 8 || \
    (XSIMD_VERSION_MAJOR == 8 && XSIMD_VERSION_MINOR < 1) || XSIMD_VERSION_MAJOR > 14
#if defined(XSIMD_VERSION_MAJOR)
#define VORAL_XSIMD_TEXT(x) #x
#define VORAL_XSIMD_VERSION_TEXT(major, minor) VORAL_XSIMD_TEXT(major) "." VORAL_XSIMD_TEXT(minor)
#pragma message("xsimd found: " VORAL_XSIMD_VERSION_TEXT(XSIMD_VERSION_MAJOR, XSIMD_VERSION_MINOR))
#endif
#error \
    "xsimd outside the supported releases 8.1 to 14.x: take one from github.com/xtensor-stack/xsimd/releases or a distribution's package (Debian: libxsimd-dev; scripts/fetch_xsimd.sh SUITE)"
#endif

// The build passes the release it found (MAJOR * 100 + MINOR): the headers
// compiled must be that release.
#if defined(VORAL_XSIMD_CONFIGURED_VERSION) && \
    VORAL_XSIMD_CONFIGURED_VERSION != XSIMD_VERSION_MAJOR * 100 + XSIMD_VERSION_MINOR
#error \
    "these xsimd headers are not the release the build was configured with: another xsimd comes first on the include path"
#endif

#include <xsimd/xsimd.hpp>

#if XSIMD_WITH_NEON64
#define VORAL_XSIMD_NATIVE_MASK \
  (XSIMD_VERSION_MAJOR > 14 || (XSIMD_VERSION_MAJOR == 14 && XSIMD_VERSION_MINOR >= 1))
#else
#define VORAL_XSIMD_NATIVE_MASK (XSIMD_VERSION_MAJOR >= 9)
#endif

namespace xsimd_compat {

template <class T, class U, class A>
inline xsimd::batch<T, A> bitwiseCast(const xsimd::batch<U, A>& x) {
#if XSIMD_VERSION_MAJOR >= 11
  return xsimd::bitwise_cast<T>(x);
#else
  using Result = xsimd::batch<T, A>;
  return xsimd::bitwise_cast<Result>(x);
#endif
}

template <class T, class U, class A>
inline xsimd::batch_bool<T, A> boolCast(const xsimd::batch_bool<U, A>& b) {
  static_assert(sizeof(T) == sizeof(U), "a comparison keeps its lanes' width");
#if XSIMD_VERSION_MAJOR >= 9
  return xsimd::batch_bool_cast<T>(b);
#else
  // 8.x converts between float and int32_t, double and int64_t only.
  using Result = xsimd::batch_bool<T, A>;
  const auto cast = xsimd::bool_cast(b);
  static_assert(std::is_same<decltype(cast), const Result>::value,
                "xsimd 8 has no such comparison conversion");
  return cast;
#endif
}

template <class T, class U, class A>
inline xsimd::batch<T, A> batchCast(const xsimd::batch<U, A>& x) {
  return xsimd::batch_cast<T>(x);
}

template <class T, class A>
inline xsimd::batch<T, A> select(const xsimd::batch_bool<T, A>& c, const xsimd::batch<T, A>& t,
                                 const xsimd::batch<T, A>& f) {
#if XSIMD_VERSION_MAJOR < 13 && XSIMD_WITH_AVX512BW
  if constexpr (std::is_integral<T>::value && std::is_base_of<xsimd::avx512bw, A>::value) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "only 32- and 64-bit lanes are handled here");
    using Mask = typename xsimd::batch_bool<T, A>::register_type;
    using Register = typename xsimd::batch<T, A>::register_type;
    const Mask m = static_cast<Mask>(c);
    if constexpr (sizeof(T) == 4)
      return _mm512_mask_blend_epi32(m, static_cast<Register>(f), static_cast<Register>(t));
    else
      return _mm512_mask_blend_epi64(m, static_cast<Register>(f), static_cast<Register>(t));
  } else {
    return xsimd::select(c, t, f);
  }
#else
  return xsimd::select(c, t, f);
#endif
}

template <class A>
inline xsimd::batch<float, A> divide(const xsimd::batch<float, A>& a,
                                     const xsimd::batch<float, A>& b) {
#if XSIMD_WITH_NEON64
  if constexpr (std::is_base_of<xsimd::neon64, A>::value) {
    using Register = typename xsimd::batch<float, A>::register_type;
    return xsimd::batch<float, A>(vdivq_f32(static_cast<Register>(a), static_cast<Register>(b)));
  } else {
    return a / b;
  }
#else
  return a / b;
#endif
}

namespace detail {

// The lane bits from the comparison's register, chosen by its type.
#if XSIMD_WITH_SSE2
template <class A>
inline uint32_t registerBits(__m128 r) {
  return static_cast<uint32_t>(_mm_movemask_ps(r));
}
#endif
#if XSIMD_WITH_AVX
template <class A>
inline uint32_t registerBits(__m256 r) {
  return static_cast<uint32_t>(_mm256_movemask_ps(r));
}
#endif
#if XSIMD_WITH_AVX512F
template <class A>
inline uint32_t registerBits(__mmask16 r) {
  return static_cast<uint32_t>(r);
}
#endif
#if XSIMD_WITH_NEON64
template <class A>
inline uint32_t registerBits(uint32x4_t r) {
  const uint32x4_t weights = {1, 2, 4, 8};
  return vaddvq_u32(vandq_u32(r, weights));
}
#endif

}  // namespace detail

template <class A>
inline uint32_t laneBits(const xsimd::batch_bool<float, A>& b) {
#if VORAL_XSIMD_NATIVE_MASK
  return static_cast<uint32_t>(b.mask());
#else
  using Register = typename xsimd::batch_bool<float, A>::register_type;
  return detail::registerBits<A>(static_cast<Register>(b));
#endif
}

}  // namespace xsimd_compat
