// transposeBytes8(), the transpose of an 8-by-8 tile of bytes from memory to
// memory through registers, for one target (see engine/kernel_file_target.h):
// in SSE2 or in NEON registers; absent elsewhere.
#pragma once

#include "engine/kernel_file_target.h"

#include <cstddef>
#include <cstdint>

#if XSIMD_WITH_SSE2
#include <immintrin.h>
#endif
#if XSIMD_WITH_NEON64
#include <arm_neon.h>
#endif

namespace VORAL_SIMD_NAMESPACE {

#if XSIMD_WITH_SSE2
// dst[k * dstStep + t] = src[t * srcStep + k] for an 8-by-8 tile of bytes,
// in SSE2 registers: interleave bytes, then pairs, then quadruples of rows,
// so that column k of the tile ends as the k-th 8-byte half.
inline void transposeBytes8(const uint8_t* src, size_t srcStep, uint8_t* dst, size_t dstStep) {
  __m128i row[8];
  for (int t = 0; t < 8; ++t)
    row[t] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + t * srcStep));
  const __m128i a0 = _mm_unpacklo_epi8(row[0], row[1]);
  const __m128i a1 = _mm_unpacklo_epi8(row[2], row[3]);
  const __m128i a2 = _mm_unpacklo_epi8(row[4], row[5]);
  const __m128i a3 = _mm_unpacklo_epi8(row[6], row[7]);
  const __m128i b0 = _mm_unpacklo_epi16(a0, a1);
  const __m128i b1 = _mm_unpackhi_epi16(a0, a1);
  const __m128i b2 = _mm_unpacklo_epi16(a2, a3);
  const __m128i b3 = _mm_unpackhi_epi16(a2, a3);
  const __m128i columns[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2),
                              _mm_unpacklo_epi32(b1, b3), _mm_unpackhi_epi32(b1, b3)};
  for (int k = 0; k < 4; ++k) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * k) * dstStep), columns[k]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * k + 1) * dstStep),
                     _mm_srli_si128(columns[k], 8));
  }
}
#elif XSIMD_WITH_NEON64
// The same in NEON registers: transpose pairs of bytes, then of 16-bit
// pairs, then of 32-bit quadruples; each step swaps the off-diagonal halves
// of 2-by-2 blocks.
inline void transposeBytes8(const uint8_t* src, size_t srcStep, uint8_t* dst, size_t dstStep) {
  uint8x8_t row[8];
  for (int t = 0; t < 8; ++t) row[t] = vld1_u8(src + t * srcStep);
  const uint8x8x2_t t01 = vtrn_u8(row[0], row[1]);
  const uint8x8x2_t t23 = vtrn_u8(row[2], row[3]);
  const uint8x8x2_t t45 = vtrn_u8(row[4], row[5]);
  const uint8x8x2_t t67 = vtrn_u8(row[6], row[7]);
  const uint16x4x2_t even03 =
      vtrn_u16(vreinterpret_u16_u8(t01.val[0]), vreinterpret_u16_u8(t23.val[0]));
  const uint16x4x2_t odd03 =
      vtrn_u16(vreinterpret_u16_u8(t01.val[1]), vreinterpret_u16_u8(t23.val[1]));
  const uint16x4x2_t even47 =
      vtrn_u16(vreinterpret_u16_u8(t45.val[0]), vreinterpret_u16_u8(t67.val[0]));
  const uint16x4x2_t odd47 =
      vtrn_u16(vreinterpret_u16_u8(t45.val[1]), vreinterpret_u16_u8(t67.val[1]));
  const uint32x2x2_t c04 =
      vtrn_u32(vreinterpret_u32_u16(even03.val[0]), vreinterpret_u32_u16(even47.val[0]));
  const uint32x2x2_t c26 =
      vtrn_u32(vreinterpret_u32_u16(even03.val[1]), vreinterpret_u32_u16(even47.val[1]));
  const uint32x2x2_t c15 =
      vtrn_u32(vreinterpret_u32_u16(odd03.val[0]), vreinterpret_u32_u16(odd47.val[0]));
  const uint32x2x2_t c37 =
      vtrn_u32(vreinterpret_u32_u16(odd03.val[1]), vreinterpret_u32_u16(odd47.val[1]));
  const uint32x2_t column[8] = {c04.val[0], c15.val[0], c26.val[0], c37.val[0],
                                c04.val[1], c15.val[1], c26.val[1], c37.val[1]};
  for (int k = 0; k < 8; ++k) vst1_u8(dst + k * dstStep, vreinterpret_u8_u32(column[k]));
}
#endif

}  // namespace VORAL_SIMD_NAMESPACE
