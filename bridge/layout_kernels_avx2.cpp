// The float conversions by 8-by-8 transposes in AVX registers.
#include "bridge/layout_kernels_isa.h"

#if defined(VORAL_LAYOUT_WIDE_X86)

#include <immintrin.h>

#if !defined(__AVX2__)
#error "this file must be compiled with AVX2 enabled"
#endif

namespace {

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

}  // namespace

void doublesToImageAvx2(const double* data, int rows, int cols, float* image, size_t step) {
  const size_t M = static_cast<size_t>(rows);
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

#endif
