// The conversions of the bridge for one target (see engine/simd_target.h):
// 8-by-8 tiles loaded as columns (or rows), transposed in registers and
// stored as rows (or columns): the floats with AVX2 where the target has it,
// the mask with SSE2 or NEON, staged through L1; the banded copies of layout_copy.h for what a
// target has no transpose for. Every element is converted exactly as a plain
// loop converts it.
#pragma once

#include "engine/simd_target.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if XSIMD_WITH_SSE2 || XSIMD_WITH_AVX2
#include <immintrin.h>
#endif
#if XSIMD_WITH_NEON64
#include <arm_neon.h>
#endif

#include "bridge/layout_copy.h"
#include "bridge/layout_kernels.h"
#include "bridge/mask_edges.h"

namespace VORAL_SIMD_NAMESPACE {

#if XSIMD_WITH_AVX2

// Transposes the 8-by-8 tile held as v[0..7] (v[k][i] = element (i, k)).
inline void transpose8(__m256 v[8]) {
  __m256 t[8], u[8];
  for (int k = 0; k < 8; k += 2) {
    t[k] = _mm256_unpacklo_ps(v[k], v[k + 1]);
    t[k + 1] = _mm256_unpackhi_ps(v[k], v[k + 1]);
  }
  for (int k = 0; k < 8; k += 4) {
    u[k] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
    u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
    u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
    u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
  }
  for (int k = 0; k < 4; ++k) {
    v[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
    v[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
  }
}

// Tiles of 8 rows by 16 columns: each column gives one full cache line of
// doubles and each row receives one full line of floats, so no line is
// fetched twice despite the power-of-two strides of large matrices.
constexpr int kTileCols = 16;

void doublesToImageAvx2(const double* data, size_t ld, int rows, int cols, float* image,
                        size_t step) {
  const size_t M = ld;
  const int fullRows = rows - rows % 8, fullCols = cols - cols % kTileCols;
  for (int c0 = 0; c0 < fullCols; c0 += kTileCols) {
    const double* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      for (int h = 0; h < kTileCols; h += 8) {
        __m256 v[8];
        for (int k = 0; k < 8; ++k) {
          const double* in = band + (h + k) * M + r0;
          const __m128 lo = _mm256_cvtpd_ps(_mm256_loadu_pd(in));
          const __m128 hi = _mm256_cvtpd_ps(_mm256_loadu_pd(in + 4));
          v[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
        }
        transpose8(v);
        for (int t = 0; t < 8; ++t) _mm256_storeu_ps(image + (r0 + t) * step + c0 + h, v[t]);
      }
    }
    for (int r = fullRows; r < rows; ++r)
      for (int k = 0; k < kTileCols; ++k)
        image[r * step + c0 + k] = static_cast<float>(band[k * M + r]);
  }
  for (int c = fullCols; c < cols; ++c) {
    const double* column = data + static_cast<size_t>(c) * M;
    for (int r = 0; r < rows; ++r) image[r * step + c] = static_cast<float>(column[r]);
  }
}

void imageToDoublesAvx2(const float* image, size_t step, int rows, int cols, double* data) {
  const size_t M = static_cast<size_t>(rows);
  const int fullRows = rows - rows % 8, fullCols = cols - cols % kTileCols;
  for (int c0 = 0; c0 < fullCols; c0 += kTileCols) {
    double* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      for (int h = 0; h < kTileCols; h += 8) {
        __m256 v[8];
        for (int t = 0; t < 8; ++t) v[t] = _mm256_loadu_ps(image + (r0 + t) * step + c0 + h);
        transpose8(v);
        for (int k = 0; k < 8; ++k) {
          double* out = band + (h + k) * M + r0;
          _mm256_storeu_pd(out, _mm256_cvtps_pd(_mm256_castps256_ps128(v[k])));
          _mm256_storeu_pd(out + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(v[k], 1)));
        }
      }
    }
    for (int r = fullRows; r < rows; ++r)
      for (int k = 0; k < kTileCols; ++k)
        band[k * M + r] = static_cast<double>(image[r * step + c0 + k]);
  }
  for (int c = fullCols; c < cols; ++c) {
    double* column = data + static_cast<size_t>(c) * M;
    for (int r = 0; r < rows; ++r) column[r] = static_cast<double>(image[r * step + c]);
  }
}

#define VORAL_LAYOUT_FLOATS doublesToImageAvx2, imageToDoublesAvx2
#else
#define VORAL_LAYOUT_FLOATS layout::doublesToImageBanded, layout::imageToDoublesBanded
#endif

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64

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
#else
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

// Blocks of the mask staged through L1: kMaskBlock rows of kMaskBlock bytes
// are transposed tile by tile into a 4 KiB buffer, whose rows then go out as
// whole cache lines, one a column. Each line of the mask and of the output
// is thus touched once. Transposing straight from row to column moves 8
// bytes of a line at a time, and when the strides are multiples of 2 KiB
// (2048 rows or columns) the lines of one band of columns crowd a few cache
// sets, so that every band reads the mask from memory again.
constexpr int kMaskBlock = 64;

// data[c * rows + r] = mask[r * step + c].
void maskToBytesStaged(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data) {
  const size_t M = static_cast<size_t>(rows);
  const int fullRows = rows - rows % 8, fullCols = cols - cols % 8;
  alignas(64) uint8_t stage[kMaskBlock * kMaskBlock];
  for (int c0 = 0; c0 < fullCols; c0 += kMaskBlock) {
    const int C = std::min(kMaskBlock, fullCols - c0);
    for (int r0 = 0; r0 < fullRows; r0 += kMaskBlock) {
      const int R = std::min(kMaskBlock, fullRows - r0);
      for (int i = 0; i < R; i += 8)
        for (int j = 0; j < C; j += 8)
          transposeBytes8(mask + (r0 + i) * step + c0 + j, step, stage + j * kMaskBlock + i,
                          kMaskBlock);
      for (int k = 0; k < C; ++k)
        std::memcpy(data + static_cast<size_t>(c0 + k) * M + r0, stage + k * kMaskBlock,
                    static_cast<size_t>(R));
    }
  }
  copyMaskEdges(mask, step, rows, cols, data);
}

#define VORAL_LAYOUT_MASK maskToBytesStaged
#else
#define VORAL_LAYOUT_MASK layout::maskToBytesBanded
#endif

template <>
const LayoutKernels* variant<LayoutKernels>() {
  return tableIf<SimdArch, LayoutKernels>([](auto) {
    return LayoutKernels{kTargetName, VORAL_LAYOUT_FLOATS, VORAL_LAYOUT_MASK};
  });
}

#undef VORAL_LAYOUT_FLOATS
#undef VORAL_LAYOUT_MASK

}  // namespace VORAL_SIMD_NAMESPACE
