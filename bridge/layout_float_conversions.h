// The conversions of floats between the host's column-major doubles and a
// row-major image for one target (see engine/kernel_file_target.h): into
// the image in 8-by-8 register tiles with AVX2, in 4-by-4 ones where its rows
// are streamed, or in strips staged through L1 when there are few rows; out
// of it in 8-by-8 tiles with AVX2. kDoublesToImage and kImageToDoubles are the
// ones the target's table takes, the banded copies of layout_copy.h where it
// has no faster one.
#pragma once

#include "engine/kernel_file_target.h"

#include <cstddef>
#include <cstdint>

#if XSIMD_WITH_SSE2 || XSIMD_WITH_AVX2
#include <immintrin.h>
#endif

#include "bridge/layout_smaller.h"
#include "engine/register_transposes.h"

// The banded copies of layout_copy.h walk OpenCV matrices, whose inline
// members a file compiled for a wider target would emit with its flags,
// shared with the baseline's at link time: only the targets without AVX2,
// compiled with the baseline's flags, use them.
#if !XSIMD_WITH_AVX2
#include "bridge/layout_copy.h"
#endif

namespace VORAL_SIMD_NAMESPACE {

#if XSIMD_WITH_SSE2 || XSIMD_WITH_AVX2

// Image rows at a stride of a multiple of 512 bytes that start on cache
// lines put the lines that one band of tiles writes into at most 8 of the
// 64 sets of the L1 cache (all into one at a stride of 8 KiB, 2048
// columns), and the misses of stores into the same few sets do not overlap:
// on AMD Zen 5 such a band is written about ten times slower than one at
// 2056 columns. Such images, from half a core's L2 up, are written with
// non-temporal stores, whole lines that fetch nothing; others with ordinary
// stores, which leave the image in cache for what reads it next.
constexpr size_t kStreamedImageBytes = size_t(512) << 10;

inline bool streamImageRows(const float* image, size_t step, int rows) {
  return reinterpret_cast<uintptr_t>(image) % 64 == 0 && step % 128 == 0 &&
         static_cast<size_t>(rows) * step * sizeof(float) >= kStreamedImageBytes;
}

#endif

#if XSIMD_WITH_AVX2

// image[t * step + k] = float(in[k * M + t]) for a tile of 8 rows by 16
// columns: each column gives one cache line of doubles and each row
// receives one line of floats, in two 32-byte halves.
inline void floatTile(const double* in, size_t M, float* out, size_t step) {
  for (int h = 0; h < 16; h += 8) {
    __m256 v[8];
    for (int k = 0; k < 8; ++k) {
      const double* column = in + (h + k) * M;
      const __m128 lo = _mm256_cvtpd_ps(_mm256_loadu_pd(column));
      const __m128 hi = _mm256_cvtpd_ps(_mm256_loadu_pd(column + 4));
      v[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
    }
    transpose8(v);
    for (int t = 0; t < 8; ++t) _mm256_storeu_ps(out + t * step + h, v[t]);
  }
}

#endif

#if XSIMD_WITH_SSE2

// The same tile with non-temporal stores, in 4-by-4 transposes of SSE
// registers: its upper four rows and then its lower four, the four 16-byte
// stores of each row's line one after another, as the write combining of
// such stores wants. Every target streams rows with it (with AVX2 a
// twentieth faster than the 8-by-8 tile).
inline void streamedTile(const double* in, size_t M, float* out, size_t step) {
  for (int q = 0; q < 8; q += 4) {
    for (int h = 0; h < 16; h += 4) {
      __m128 v[4];
      for (int k = 0; k < 4; ++k) {
        const double* column = in + (h + k) * M + q;
        v[k] = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(column)),
                             _mm_cvtpd_ps(_mm_loadu_pd(column + 2)));
      }
      _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
      for (int t = 0; t < 4; ++t) _mm_stream_ps(out + (q + t) * step + h, v[t]);
    }
  }
}

#endif

#if XSIMD_WITH_SSE2 || XSIMD_WITH_AVX2

// Bands of 16 columns walked down in tiles of 8 rows: the band's 16 columns
// are read as sequential streams, and every line of the image is written
// whole by one tile. Each tile asks for the lines of its columns
// kPrefetchRows rows further down, which the hardware's prefetchers do not
// bring in time for 16 streams at once (about 15% faster at 2056 columns),
// also past the rows asked for: a band of the classifier's rows is followed
// by the next band's in the host's array (a fifth faster at 2056 columns),
// and a prefetch of an address beyond the array does not fault. The address
// is formed as an integer, no pointer beyond the array.
constexpr int kTileCols = 16;
constexpr int kPrefetchRows = 64;

template <bool Stream>
void doublesToImageTiled(const double* data, size_t ld, int rows, int cols, float* image,
                         size_t step) {
  const size_t M = ld;
  const int fullRows = rows - rows % 8, fullCols = cols - cols % kTileCols;
  for (int c0 = 0; c0 < fullCols; c0 += kTileCols) {
    const double* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      for (int k = 0; k < kTileCols; ++k)
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(band + k * M + r0) +
                                                   kPrefetchRows * sizeof(double)),
                     _MM_HINT_T0);
      if constexpr (Stream) streamedTile(band + r0, M, image + r0 * step + c0, step);
#if XSIMD_WITH_AVX2
      else
        floatTile(band + r0, M, image + r0 * step + c0, step);
#endif
    }
    for (int r = fullRows; r < rows; ++r)
      for (int k = 0; k < kTileCols; ++k)
        image[r * step + c0 + k] = static_cast<float>(band[k * M + r]);
  }
  if constexpr (Stream) _mm_sfence();
  for (int c = fullCols; c < cols; ++c) {
    const double* column = data + static_cast<size_t>(c) * M;
    for (int r = 0; r < rows; ++r) image[r * step + c] = static_cast<float>(column[r]);
  }
}

// Strips of kStripRows rows, each walked across in groups of kTileCols
// columns: the strip's doubles of one column (4 or 5 cache lines) are read
// in one go, converted and staged column by column in L1, and the staged
// group is then transposed into the strip's rows, each row receiving one
// line of floats. Every line of the array is thus read whole right after
// it arrives: a tile of 8 rows reads half of such a line when the columns
// start 16 bytes into one (as a host's malloc'd arrays do), and at 2048
// rows, columns 16 KiB apart, the 16 columns' lines all fall into one set
// of the L1 cache, so that the other half is evicted before the next tile
// reads it (on Skylake-SP a band of 32 rows of 2048 columns took 2.2 to
// 2.3 times a plain double-to-float pass with AVX-512 so, 1.2 to 1.3 times
// in strips). Conversions of up to kStripRows rows go so: one strip is one
// band of the classifier's rows (ColumnMajorRows), whose columns no
// hardware prefetcher follows, each being its own page. Every column asks
// for the lines of the column kStripAhead further on (without, a band
// takes twice as long), into L2, where the crowded L1 set would not keep
// them; past the last column, for the next strip's first columns, which
// are also the next band's. The address is formed as an integer, no
// pointer beyond the array, and a prefetch beyond it does not fault.
constexpr int kStripRows = 32;
constexpr int kStripAhead = 12;

// The staged group: column k's floats of the strip from stage + k * kStripRows.
using StripStage = float[kTileCols * kStripRows];

// stage[t] = float(column[t]) for t < h8, a multiple of 8.
inline void stageColumn(const double* column, int h8, float* stage) {
  for (int t = 0; t < h8; t += 8) {
#if XSIMD_WITH_AVX512F
    _mm256_store_ps(stage + t, _mm512_cvtpd_ps(_mm512_loadu_pd(column + t)));
#elif XSIMD_WITH_AVX2
    _mm_store_ps(stage + t, _mm256_cvtpd_ps(_mm256_loadu_pd(column + t)));
    _mm_store_ps(stage + t + 4, _mm256_cvtpd_ps(_mm256_loadu_pd(column + t + 4)));
#else
    for (int q = 0; q < 8; q += 4)
      _mm_store_ps(stage + t + q, _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(column + t + q)),
                                                _mm_cvtpd_ps(_mm_loadu_pd(column + t + q + 2))));
#endif
  }
}

#if XSIMD_WITH_AVX512F
// Transposes the 4-by-4 blocks held in each 128-bit lane of w[0..3].
inline void transposeLanes4(__m512 w[4]) {
  const __m512 a0 = _mm512_unpacklo_ps(w[0], w[1]), a1 = _mm512_unpackhi_ps(w[0], w[1]);
  const __m512 a2 = _mm512_unpacklo_ps(w[2], w[3]), a3 = _mm512_unpackhi_ps(w[2], w[3]);
  w[0] = _mm512_shuffle_ps(a0, a2, _MM_SHUFFLE(1, 0, 1, 0));
  w[1] = _mm512_shuffle_ps(a0, a2, _MM_SHUFFLE(3, 2, 3, 2));
  w[2] = _mm512_shuffle_ps(a1, a3, _MM_SHUFFLE(1, 0, 1, 0));
  w[3] = _mm512_shuffle_ps(a1, a3, _MM_SHUFFLE(3, 2, 3, 2));
}
#endif

// out[t * step + k] = stage[k * kStripRows + t] for the W staged columns
// (16 or 8) and the h8 rows. With AVX-512 a group of 16 goes four rows at a
// time: register k gathers the quadruples of the columns k, k + 4, k + 8
// and k + 12 into its lanes by loads, so that 4-by-4 transposes within the
// lanes leave each row's line in one register (half the shuffles of 8-by-8
// transposes, which held a band at 2056 columns a tenth longer).
template <int W>
inline void unstage(const float* stage, int h8, float* out, size_t step) {
#if XSIMD_WITH_AVX512F
  if constexpr (W == 16) {
    for (int t0 = 0; t0 < h8; t0 += 4) {
      __m512 w[4];
      VORAL_UNROLL
      for (int k = 0; k < 4; ++k) {
        __m512 v = _mm512_castps128_ps512(_mm_load_ps(stage + k * kStripRows + t0));
        v = _mm512_insertf32x4(v, _mm_load_ps(stage + (k + 4) * kStripRows + t0), 1);
        v = _mm512_insertf32x4(v, _mm_load_ps(stage + (k + 8) * kStripRows + t0), 2);
        v = _mm512_insertf32x4(v, _mm_load_ps(stage + (k + 12) * kStripRows + t0), 3);
        w[k] = v;
      }
      transposeLanes4(w);
      VORAL_UNROLL
      for (int t = 0; t < 4; ++t) _mm512_storeu_ps(out + (t0 + t) * step, w[t]);
    }
    return;
  }
#endif
  for (int t0 = 0; t0 < h8; t0 += 8) {
#if XSIMD_WITH_AVX2
    for (int h = 0; h < W; h += 8) {
      __m256 v[8];
      VORAL_UNROLL
      for (int k = 0; k < 8; ++k) v[k] = _mm256_load_ps(stage + (h + k) * kStripRows + t0);
      transpose8(v);
      VORAL_UNROLL
      for (int t = 0; t < 8; ++t) _mm256_storeu_ps(out + (t0 + t) * step + h, v[t]);
    }
#else
    for (int q = 0; q < 8; q += 4) {
      for (int h = 0; h < W; h += 4) {
        __m128 v[4];
        for (int k = 0; k < 4; ++k) v[k] = _mm_load_ps(stage + (h + k) * kStripRows + t0 + q);
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        for (int t = 0; t < 4; ++t) _mm_storeu_ps(out + (t0 + q + t) * step + h, v[t]);
      }
    }
#endif
  }
}

// The prefetches into L2 of the lines of column c's rows [r0, r0 + h), of
// columns M apart.
inline void prefetchColumn(const double* data, size_t M, int r0, int h, int c) {
  const uintptr_t first =
      reinterpret_cast<uintptr_t>(data) + (static_cast<size_t>(c) * M + r0) * sizeof(double);
  const uintptr_t last = first + h * sizeof(double) - 1;
  for (uintptr_t line = first & ~uintptr_t(63); line <= last; line += 64)
    _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T1);
}

// The group of W columns from c0 on of the strip of h rows from r0.
template <int W>
inline void stripGroup(const double* data, size_t M, int cols, int r0, int h, int c0, float* image,
                       size_t step, StripStage& stage) {
  const int h8 = h - h % 8;
  const double* band = data + static_cast<size_t>(c0) * M + r0;
  for (int k = 0; k < W; ++k) {
    const int ahead = c0 + k + kStripAhead;
    if (ahead < cols)
      prefetchColumn(data, M, r0, h, ahead);
    else
      prefetchColumn(data, M, r0 + h, kStripRows, ahead - cols);
    stageColumn(band + k * M, h8, stage + k * kStripRows);
  }
  float* out = image + static_cast<size_t>(r0) * step + c0;
  unstage<W>(stage, h8, out, step);
  for (int t = h8; t < h; ++t)
    for (int k = 0; k < W; ++k) out[t * step + k] = static_cast<float>(band[k * M + t]);
}

void doublesToImageStrips(const double* data, size_t ld, int rows, int cols, float* image,
                          size_t step) {
  alignas(64) StripStage stage;
  const int wideCols = cols - cols % kTileCols;
  const int halfCols = cols - cols % (kTileCols / 2);
  for (int r0 = 0; r0 < rows; r0 += kStripRows) {
    const int h = smaller(kStripRows, rows - r0);
    int c0 = 0;
    for (; c0 < wideCols; c0 += kTileCols)
      stripGroup<kTileCols>(data, ld, cols, r0, h, c0, image, step, stage);
    for (; c0 < halfCols; c0 += kTileCols / 2)
      stripGroup<kTileCols / 2>(data, ld, cols, r0, h, c0, image, step, stage);
    for (; c0 < cols; ++c0) {
      const double* column = data + static_cast<size_t>(c0) * ld + r0;
      for (int t = 0; t < h; ++t) image[(r0 + t) * step + c0] = static_cast<float>(column[t]);
    }
  }
}

// image[r * step + c] = float(data[c * ld + r]). With SSE2 alone the
// banded copy is the faster one where the rows are not streamed.
void doublesToImageVector(const double* data, size_t ld, int rows, int cols, float* image,
                          size_t step) {
  if (rows <= kStripRows)
    doublesToImageStrips(data, ld, rows, cols, image, step);
  else if (streamImageRows(image, step, rows))
    doublesToImageTiled<true>(data, ld, rows, cols, image, step);
  else
#if XSIMD_WITH_AVX2
    doublesToImageTiled<false>(data, ld, rows, cols, image, step);
#else
    layout::doublesToImageBanded(data, ld, rows, cols, image, step);
#endif
}

#endif

#if XSIMD_WITH_AVX2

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

// The table's conversions of floats: the vector ones where the target has
// them, the banded copies elsewhere. Inline variables: an unoptimised build
// keeps every static constant, referenced or not, and with it the function
// it points to, which an inline variable that no code reads does not bring.
inline constexpr auto* kDoublesToImage = doublesToImageVector;
inline constexpr auto* kImageToDoubles = imageToDoublesAvx2;
#elif XSIMD_WITH_SSE2
inline constexpr auto* kDoublesToImage = doublesToImageVector;
inline constexpr auto* kImageToDoubles = layout::imageToDoublesBanded;
#else
inline constexpr auto* kDoublesToImage = layout::doublesToImageBanded;
inline constexpr auto* kImageToDoubles = layout::imageToDoublesBanded;
#endif

}  // namespace VORAL_SIMD_NAMESPACE
