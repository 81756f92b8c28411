// The vector type of liftfloor's passes over the host's doubles: xsimd's
// batch of doubles for the instruction set the file is compiled for
// (xsimd::default_arch: SSE2 on baseline x86-64, NEON on 64-bit ARM), chosen
// when compiling, with no run-time dispatch. VORAL_DOUBLE_LANES is 1 where
// such a batch exists and 0 elsewhere (32-bit ARM, x86 without SSE2, other
// processors), where the passes are plain loops. Defining
// VORAL_FLOORCLAMP_PLAIN selects the plain loops everywhere, so that the
// tests can hold them to the same results.
#pragma once

#if !defined(VORAL_FLOORCLAMP_PLAIN) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(__ARM_NEON) && defined(__aarch64__)))
#include <xsimd/xsimd.hpp>
#endif

#include "engine/inline_hints.h"

#if !defined(VORAL_FLOORCLAMP_PLAIN) && defined(XSIMD_WITH_SSE2) && \
    (XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64)
#define VORAL_DOUBLE_LANES 1

// A pass's vector loop kept inside the pass's own function: some xsimd
// releases make GCC leave it out of line, where the check for vector code
// (tests/vectorised_check.sh) would not find it.
#define VORAL_LANES_INLINE VORAL_FORCE_INLINE

using DoubleLanes = xsimd::batch<double, xsimd::default_arch>;

// Every lane rounded to single precision (to nearest, ties to even, as a
// cast to float rounds) and widened back, which is exact: the value
// static_cast<double>(static_cast<float>(x)) of each lane, NaNs included
// (quietened as the scalar conversion quietens them). One overload for the
// register of each instruction set that xsimd::default_arch can be.
#if XSIMD_WITH_AVX512F
inline __m512d roundedToSingle(__m512d x) {
  return _mm512_cvtps_pd(_mm512_cvtpd_ps(x));
}
#endif
#if XSIMD_WITH_AVX
inline __m256d roundedToSingle(__m256d x) {
  return _mm256_cvtps_pd(_mm256_cvtpd_ps(x));
}
#endif
#if XSIMD_WITH_SSE2
inline __m128d roundedToSingle(__m128d x) {
  return _mm_cvtps_pd(_mm_cvtpd_ps(x));
}
#endif
#if XSIMD_WITH_NEON64
inline float64x2_t roundedToSingle(float64x2_t x) {
  return vcvt_f64_f32(vcvt_f32_f64(x));
}
#endif

inline DoubleLanes roundedToSingle(const DoubleLanes& x) {
  return DoubleLanes(roundedToSingle(static_cast<DoubleLanes::register_type>(x)));
}

#else
#define VORAL_DOUBLE_LANES 0
#endif
