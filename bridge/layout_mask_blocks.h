// The mask's conversion into the host's column-major bytes in blocks staged
// through L1, for one target (see engine/kernel_file_target.h): the
// blocks' walk over the mask (maskToBytesBlocks, for a kind of block), the
// 8-by-8 tiles of bytes that fill the edges and Tiles8Block, a block of them;
// with SSE2 or NEON, absent elsewhere.
#pragma once

#include "engine/kernel_file_target.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if XSIMD_WITH_SSE2
#include <immintrin.h>
#endif

#include "bridge/layout_smaller.h"
#include "bridge/layout_transpose_bytes8.h"
#include "bridge/mask_edges.h"

namespace VORAL_SIMD_NAMESPACE {

#if XSIMD_WITH_SSE2 || XSIMD_WITH_NEON64

// Blocks of the mask staged through L1: kMaskBlock rows of kMaskBlock bytes
// are transposed tile by tile into a 4 KiB buffer, whose rows then go out as
// whole cache lines, one a column. Each line of the mask and of the output
// is thus touched once. Transposing straight from row to column moves 8
// bytes of a line at a time, and when the strides are multiples of 2 KiB
// (2048 rows or columns) the lines of one band of columns crowd a few cache
// sets, so that every band reads the mask from memory again.
constexpr int kMaskBlock = 64;

// data[c * ld + r] = mask[r * step + c] for the rows [r0, r1) and the
// columns [c0, c1) of the mask, whose bounds are multiples of 8.
void maskTiles8(const uint8_t* mask, size_t step, size_t ld, int r0, int r1, int c0, int c1,
                uint8_t* data) {
  const size_t M = ld;
  alignas(64) uint8_t stage[kMaskBlock * kMaskBlock];
  for (int b = c0; b < c1; b += kMaskBlock) {
    const int C = smaller(kMaskBlock, c1 - b);
    for (int a = r0; a < r1; a += kMaskBlock) {
      const int R = smaller(kMaskBlock, r1 - a);
      for (int i = 0; i < R; i += 8)
        for (int j = 0; j < C; j += 8)
          transposeBytes8(mask + (a + i) * step + b + j, step, stage + j * kMaskBlock + i,
                          kMaskBlock);
      for (int k = 0; k < C; ++k)
        std::memcpy(data + static_cast<size_t>(b + k) * M + a, stage + k * kMaskBlock,
                    static_cast<size_t>(R));
    }
  }
}

// Mask rows or output columns at a stride of a multiple of 512 bytes put
// the 64 lines that a block reads, or writes, into at most 8 of the 64 sets
// of the L1 cache (2 at 2048 rows or columns), and the misses into the same
// few sets do not overlap. There the blocks go in groups of kMaskGroup side
// by side, each one a block further down the rows than the one before it,
// their loads and stores interleaved: both the lines read and the lines
// written then spread over kMaskGroup times as many sets. Elsewhere, and in
// a band of one row of blocks (nothing to stagger), this costs more than it
// saves, and the blocks go one at a time.
constexpr int kMaskGroup = 8;

inline bool crowdedMask(size_t step, size_t ld) {
  return step % 512 == 0 || ld % 512 == 0;
}

// Output columns of a multiple of 64 bytes that start on cache lines, in an
// array of half a core's L2 or more, are written with non-temporal stores:
// each column of a block is one whole line, which such a store writes
// without fetching it, and at crowded strides the lines would otherwise
// evict one another before they are complete. NEON has no such store here.
constexpr size_t kStreamedMaskBytes = size_t(512) << 10;

inline bool streamMaskColumns(const uint8_t* data, size_t ld, int cols) {
#if XSIMD_WITH_SSE2
  return reinterpret_cast<uintptr_t>(data) % 64 == 0 && ld % 64 == 0 &&
         ld * static_cast<size_t>(cols) >= kStreamedMaskBytes;
#else
  (void)data, (void)ld, (void)cols;
  return false;
#endif
}

// 64 bytes to out, a cache line when streamed.
template <bool Stream>
inline void storeLine(uint8_t* out, const uint8_t* in) {
#if XSIMD_WITH_SSE2
  if constexpr (Stream) {
    for (int q = 0; q < 64; q += 16)
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + q),
                       _mm_load_si128(reinterpret_cast<const __m128i*>(in + q)));
    return;
  }
#endif
  std::memcpy(out, in, 64);
}

// Asks for the output lines of the columns that drain part `part` of a
// block at out writes. Ordinary stores of whole columns, each a line or two
// at a stride of the output's rows, otherwise wait for each line in turn:
// at 2056 rows, asked for a block ahead, a band is written about ten times
// faster.
template <class Kind>
inline void prefetchColumns(const uint8_t* out, int part, size_t M) {
#if XSIMD_WITH_SSE2
  constexpr int kPerPart = Kind::kCols / Kind::kDrainParts;
  for (int k = part * kPerPart; k < (part + 1) * kPerPart; ++k) {
    const char* column = reinterpret_cast<const char*>(out + k * M);
    _mm_prefetch(column, _MM_HINT_T0);
    _mm_prefetch(column + Kind::kRows - 1, _MM_HINT_T0);
  }
#else
  (void)out, (void)part, (void)M;
#endif
}

// data[c * ld + r] = mask[r * step + c] over blockRows by blockCols
// blocks of Kind, band of blocks by band. A Kind has the block's kRows and
// kCols, a Stage in L1, fill() of a stage in kFillParts parts and
// drain<Stream>() of it into the output in kDrainParts parts.
template <class Kind, bool Stream>
void maskBlockBands(const uint8_t* mask, size_t step, size_t ld, int blockRows, int blockCols,
                    uint8_t* data) {
  // Blocks narrower than a cache line go down together, as many as share
  // one, so that each line of the mask is read at once.
  constexpr int kShare = Kind::kCols < 64 ? 64 / Kind::kCols : 1;
  constexpr int kMost = kMaskGroup * kShare;
  const size_t M = ld;
  const int group = crowdedMask(step, ld) && blockRows > 1 ? kMost : 1;
  alignas(64) typename Kind::Stage stage[kMost];
  for (int b0 = 0; b0 < blockCols; b0 += group) {
    const int n = smaller(group, blockCols - b0);
    for (int i = 0; i < blockRows; ++i) {
      const uint8_t* in[kMost];
      uint8_t* out[kMost];
      for (int g = 0; g < n; ++g) {
        const int r0 = (i + g / kShare) % blockRows * Kind::kRows, c0 = (b0 + g) * Kind::kCols;
        in[g] = mask + r0 * step + c0;
        out[g] = data + static_cast<size_t>(c0) * M + r0;
      }
      // One block at a time with ordinary stores: the next block's output
      // lines are asked for while this one drains.
      const uint8_t* next = nullptr;
      if (!Stream && group == 1) {
        if (i + 1 < blockRows)
          next = out[0] + Kind::kRows;
        else if (b0 + 1 < blockCols)
          next = data + static_cast<size_t>(b0 + 1) * Kind::kCols * M;
      }
      for (int part = 0; part < Kind::kFillParts; ++part)
        for (int g = 0; g < n; ++g) Kind::fill(in[g], step, part, stage[g]);
      for (int part = 0; part < Kind::kDrainParts; ++part) {
        for (int g = 0; g < n; ++g) Kind::template drain<Stream>(stage[g], part, out[g], M);
        if (next != nullptr) prefetchColumns<Kind>(next, part, M);
      }
    }
  }
}

template <class Kind>
void maskBlocks(const uint8_t* mask, size_t step, size_t ld, int blockRows, int blockCols,
                uint8_t* data) {
  if (streamMaskColumns(data, ld, blockCols * Kind::kCols)) {
    maskBlockBands<Kind, true>(mask, step, ld, blockRows, blockCols, data);
#if XSIMD_WITH_SSE2
    _mm_sfence();
#endif
  } else {
    maskBlockBands<Kind, false>(mask, step, ld, blockRows, blockCols, data);
  }
}

// The 8-by-8 tiles' block of kMaskBlock rows and columns: staged a row of
// tiles at a time, written out four columns at a time.
struct Tiles8Block {
  static constexpr int kRows = kMaskBlock, kCols = kMaskBlock, kFillParts = kMaskBlock / 8,
                       kDrainParts = kMaskBlock / 4;
  struct Stage {
    uint8_t bytes[kMaskBlock * kMaskBlock];
  };
  static void fill(const uint8_t* in, size_t step, int part, Stage& s) {
    for (int j = 0; j < kMaskBlock; j += 8)
      transposeBytes8(in + 8 * part * step + j, step, s.bytes + j * kMaskBlock + 8 * part,
                      kMaskBlock);
  }
  template <bool Stream>
  static void drain(const Stage& s, int part, uint8_t* out, size_t M) {
    for (int k = 4 * part; k < 4 * part + 4; ++k)
      storeLine<Stream>(out + k * M, s.bytes + k * kMaskBlock);
  }
};

// data[c * ld + r] = mask[r * step + c]: the blocks of Kind, then the
// 8-by-8 tiles right of and below them, then the bytes that no tile covers.
template <class Kind>
void maskToBytesBlocks(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data,
                       size_t ld) {
  const int blockRows = rows / Kind::kRows, blockCols = cols / Kind::kCols;
  maskBlocks<Kind>(mask, step, ld, blockRows, blockCols, data);
  const int wideRows = blockRows * Kind::kRows, wideCols = blockCols * Kind::kCols;
  const int fullRows = rows - rows % 8, fullCols = cols - cols % 8;
  maskTiles8(mask, step, ld, 0, fullRows, wideCols, fullCols, data);
  maskTiles8(mask, step, ld, wideRows, fullRows, 0, wideCols, data);
  copyMaskEdges(mask, step, rows, cols, data, ld);
}

#endif

}  // namespace VORAL_SIMD_NAMESPACE
