// The conversions of the bridge for one target (see engine/kernel_file_target.h),
// included by its layout_kernels_<target>.cpp: the pieces below and the
// target's table of them. Tiles are loaded as columns (or rows), transposed
// in registers and stored as rows (or columns): the floats in 8-by-8 tiles
// with AVX2, or in 4-by-4 tiles where rows are written with non-temporal
// stores (layout_float_conversions.h), the mask in blocks of 64 rows by a
// register of bytes with AVX-512BW or AVX2 (layout_wide_mask_block.h) and of
// 8-by-8 tiles with SSE2 or NEON (layout_mask_blocks.h,
// layout_transpose_bytes8.h); the banded copies of layout_copy.h for what a
// target has no transpose for, or where they are the faster. Every element
// is converted exactly as a plain loop converts it.
#pragma once

// GCC 12's own AVX-512 headers start some intrinsics from a register that
// is deliberately undefined, which its -Wuninitialized reports once inlined.
#if defined(__AVX512F__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "engine/kernel_file_target.h"

#include "bridge/layout_float_conversions.h"
#include "bridge/layout_kernels.h"
#include "bridge/layout_mask_blocks.h"
#include "bridge/layout_smaller.h"
#include "bridge/layout_transpose_bytes8.h"
#include "bridge/layout_wide_mask_block.h"

// The banded copy of the mask, for a target without a transpose of bytes.
#if !XSIMD_WITH_SSE2 && !XSIMD_WITH_NEON64
#include "bridge/layout_copy.h"
#endif

namespace VORAL_SIMD_NAMESPACE {

// The table's conversion of the mask: in blocks where the target has a
// transpose of bytes, the banded copy elsewhere (an inline variable, as
// those of layout_float_conversions.h).
#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64
#if XSIMD_WITH_AVX2
inline constexpr auto* kMaskToBytes = maskToBytesBlocks<WideBlock>;
#else
inline constexpr auto* kMaskToBytes = maskToBytesBlocks<Tiles8Block>;
#endif
#else
inline constexpr auto* kMaskToBytes = layout::maskToBytesBanded;
#endif

template <>
const LayoutKernels* variant<LayoutKernels>() {
  return tableIf<SimdArch, LayoutKernels>([](auto) {
    return LayoutKernels{kTargetName, kDoublesToImage, kImageToDoubles, kMaskToBytes};
  });
}

}  // namespace VORAL_SIMD_NAMESPACE
