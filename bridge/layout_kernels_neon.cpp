// The mask's conversion by 8-by-8 byte transposes in NEON registers.
#include "bridge/layout_kernels_isa.h"

#if defined(VORAL_LAYOUT_NEON)

#include <arm_neon.h>

#include "bridge/mask_edges.h"

void maskToBytesNeon(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data) {
  const size_t M = static_cast<size_t>(rows);
  const int fullRows = rows - rows % 8, fullCols = cols - cols % 8;
  for (int c0 = 0; c0 < fullCols; c0 += 8) {
    uint8_t* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      uint8x8_t row[8];
      for (int t = 0; t < 8; ++t) row[t] = vld1_u8(mask + (r0 + t) * step + c0);
      // Transpose pairs of bytes, then of 16-bit pairs, then of 32-bit
      // quadruples: each step swaps the off-diagonal halves of 2-by-2 blocks.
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
      for (int k = 0; k < 8; ++k) vst1_u8(band + k * M + r0, vreinterpret_u8_u32(column[k]));
    }
  }
  copyMaskEdges(mask, step, rows, cols, data);
}

#endif
