// The mask's conversion by 8-by-8 byte transposes in SSE2 registers.
#include "bridge/layout_kernels_isa.h"

#if defined(VORAL_LAYOUT_X86_64)

#include <emmintrin.h>

#include "bridge/mask_edges.h"

void maskToBytesSse2(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data) {
  const size_t M = static_cast<size_t>(rows);
  const int fullRows = rows - rows % 8, fullCols = cols - cols % 8;
  for (int c0 = 0; c0 < fullCols; c0 += 8) {
    uint8_t* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      __m128i row[8];
      for (int t = 0; t < 8; ++t)
        row[t] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + (r0 + t) * step + c0));
      // Interleave bytes, then pairs, then quadruples of rows: column k of
      // the tile ends as the k-th 8-byte half.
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
        _mm_storel_epi64(reinterpret_cast<__m128i*>(band + (2 * k) * M + r0), columns[k]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(band + (2 * k + 1) * M + r0),
                         _mm_srli_si128(columns[k], 8));
      }
    }
  }
  copyMaskEdges(mask, step, rows, cols, data);
}

#endif
