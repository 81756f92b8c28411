// WideBlock, the mask's block of 64 rows by a register of bytes for
// maskToBytesBlocks (layout_mask_blocks.h), for one target (see
// engine/kernel_file_target.h): its rows loaded whole, transposed in 16-by-16
// tiles of bytes and stored as whole lines of the output's columns, with
// AVX-512BW or AVX2; absent elsewhere.
#pragma once

#include "engine/kernel_file_target.h"

#include <cstddef>
#include <cstdint>

#if XSIMD_WITH_AVX2
#include <immintrin.h>
#endif

#include "engine/register_transposes.h"

namespace VORAL_SIMD_NAMESPACE {

#if XSIMD_WITH_AVX2

// The mask's 16-by-16 byte tiles are transposed by transposeBytes16
// (engine/register_transposes.h).
#if XSIMD_WITH_AVX512BW
using MaskVector = __m512i;

// A register to out, with a non-temporal store when streamed (out then on
// a cache line): a whole line with AVX-512, half of one with AVX2.
template <bool Stream>
inline void storeLine(uint8_t* out, __m512i v) {
  if constexpr (Stream)
    _mm512_stream_si512(reinterpret_cast<__m512i*>(out), v);
  else
    _mm512_storeu_si512(out, v);
}

// Columns k, 16 + k, 32 + k, 48 + k of a block from the lanes of the
// transposed rows 0-15, 16-31, 32-47, 48-63 (s[0..3], lane l = column 16l + k):
// a 4-by-4 transpose of 128-bit lanes, each column a whole line.
template <bool Stream>
inline void storeColumns(const __m512i s[4], uint8_t* out, size_t M) {
  const __m512i t0 = _mm512_shuffle_i64x2(s[0], s[1], 0x44);
  const __m512i t1 = _mm512_shuffle_i64x2(s[0], s[1], 0xEE);
  const __m512i t2 = _mm512_shuffle_i64x2(s[2], s[3], 0x44);
  const __m512i t3 = _mm512_shuffle_i64x2(s[2], s[3], 0xEE);
  storeLine<Stream>(out, _mm512_shuffle_i64x2(t0, t2, 0x88));
  storeLine<Stream>(out + 16 * M, _mm512_shuffle_i64x2(t0, t2, 0xDD));
  storeLine<Stream>(out + 32 * M, _mm512_shuffle_i64x2(t1, t3, 0x88));
  storeLine<Stream>(out + 48 * M, _mm512_shuffle_i64x2(t1, t3, 0xDD));
}

inline __m512i loadRow(const uint8_t* in) {
  return _mm512_loadu_si512(in);
}
#else
using MaskVector = __m256i;

template <bool Stream>
inline void storeLine(uint8_t* out, __m256i v) {
  if constexpr (Stream)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), v);
  else
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

// Columns k and 16 + k of a block from the lanes of the transposed rows
// 0-15, 16-31, 32-47, 48-63 (s[0..3], lane l = column 16l + k), each column
// a whole line in two halves.
template <bool Stream>
inline void storeColumns(const __m256i s[4], uint8_t* out, size_t M) {
  storeLine<Stream>(out, _mm256_permute2x128_si256(s[0], s[1], 0x20));
  storeLine<Stream>(out + 32, _mm256_permute2x128_si256(s[2], s[3], 0x20));
  storeLine<Stream>(out + 16 * M, _mm256_permute2x128_si256(s[0], s[1], 0x31));
  storeLine<Stream>(out + 16 * M + 32, _mm256_permute2x128_si256(s[2], s[3], 0x31));
}

inline __m256i loadRow(const uint8_t* in) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}
#endif

// A block is 64 rows by as many columns as a register holds bytes (64 with
// AVX-512BW, 32 with AVX2): each row of the block is one load, each of its
// columns 64 bytes of the output.
constexpr int kWideRows = 64;
constexpr int kWideCols = static_cast<int>(sizeof(MaskVector));

// Transposes the rows 16q to 16q + 15 of the block at in into the lanes of
// stage[16q] to stage[16q + 15].
inline void stageRows(const uint8_t* in, size_t step, int q, MaskVector* stage) {
  MaskVector v[16];
  for (int t = 0; t < 16; ++t) v[t] = loadRow(in + (16 * q + t) * step);
  transposeBytes16(v);
  for (int k = 0; k < 16; ++k) stage[16 * q + k] = v[k];
}

// Writes the columns k, 16 + k, ... of a staged block to out (its column 0).
template <bool Stream>
inline void storeStaged(const MaskVector* stage, int k, uint8_t* out, size_t M) {
  const MaskVector s[4] = {stage[k], stage[16 + k], stage[32 + k], stage[48 + k]};
  storeColumns<Stream>(s, out + k * M, M);
}

// The wide block: staged a group of 16 rows at a time, written out a
// column of each lane at a time.
struct WideBlock {
  static constexpr int kRows = kWideRows, kCols = kWideCols, kFillParts = 4, kDrainParts = 16;
  struct Stage {
    MaskVector v[kWideRows];
  };
  static void fill(const uint8_t* in, size_t step, int part, Stage& s) {
    stageRows(in, step, part, s.v);
  }
  template <bool Stream>
  static void drain(const Stage& s, int part, uint8_t* out, size_t M) {
    storeStaged<Stream>(s.v, part, out, M);
  }
};

#endif

}  // namespace VORAL_SIMD_NAMESPACE
