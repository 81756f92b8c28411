// The bytes of one batch of decisions, made from the comparison that took
// them: part of the classification's kernels (included by
// block_kernels_impl.h), compiled into the target's namespace.
#pragma once

#include "engine/simd_target.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/xsimd_compat.h"

namespace VORAL_SIMD_NAMESPACE {

// Byte k of kSpread[b] is 0xFF where bit k of b is set, 0 elsewhere.
struct SpreadTable {
  uint64_t bytes[256];
  constexpr SpreadTable() : bytes() {
    for (int b = 0; b < 256; ++b) {
      uint64_t v = 0;
      for (int k = 0; k < 8; ++k)
        if (b & (1 << k)) v |= UINT64_C(0xFF) << (8 * k);
      bytes[b] = v;
    }
  }
};
constexpr SpreadTable kSpread;

// The two byte values, 16 times over, and their xor.
#if XSIMD_WITH_SSE2
struct ByteChoice {
  __m128i homogeneous, heterogeneous, flip;
  ByteChoice(uint8_t hom, uint8_t het)
      : homogeneous(_mm_set1_epi8(static_cast<char>(hom))),
        heterogeneous(_mm_set1_epi8(static_cast<char>(het))),
        flip(_mm_set1_epi8(static_cast<char>(hom ^ het))) {}
};
#elif XSIMD_WITH_NEON64
struct ByteChoice {
  uint8x8_t homogeneous, heterogeneous;
  ByteChoice(uint8_t hom, uint8_t het)
      : homogeneous(vdup_n_u8(hom)), heterogeneous(vdup_n_u8(het)) {}
};
#else
struct ByteChoice {
  ByteChoice(uint8_t, uint8_t) {}
};
#endif

// Where the instruction set narrows a comparison's lanes to bytes, an
// overload of chooseBytes for the comparison's register type, byte k of its
// result heterogeneous where lane k holds, homogeneous elsewhere; and one of
// narrowsToBytes, which tells it (unevaluated, from the register's type).
std::false_type narrowsToBytes(...);

#if XSIMD_WITH_SSE2
// Lanes of all ones or zeros stay so through the saturating packs; the bytes
// are then homogeneous ^ (lane & (homogeneous ^ heterogeneous)).
inline __m128i chooseFromLanes(__m128i lanes16, const ByteChoice& c) {
  const __m128i lanes8 = _mm_packs_epi16(lanes16, lanes16);
  return _mm_xor_si128(c.homogeneous, _mm_and_si128(lanes8, c.flip));
}

std::true_type narrowsToBytes(__m128);
inline __m128i chooseBytes(__m128 lanes, const ByteChoice& c) {
  const __m128i r = _mm_castps_si128(lanes);
  return chooseFromLanes(_mm_packs_epi32(r, r), c);
}
#endif

#if XSIMD_WITH_AVX
std::true_type narrowsToBytes(__m256);
inline __m128i chooseBytes(__m256 lanes, const ByteChoice& c) {
  const __m128i low = _mm_castps_si128(_mm256_castps256_ps128(lanes));
  const __m128i high = _mm_castps_si128(_mm256_extractf128_ps(lanes, 1));
  return chooseFromLanes(_mm_packs_epi32(low, high), c);
}
#endif

#if XSIMD_WITH_AVX512F && defined(__AVX512BW__) && defined(__AVX512VL__)
// The mask register picks the bytes itself.
std::true_type narrowsToBytes(__mmask16);
inline __m128i chooseBytes(__mmask16 lanes, const ByteChoice& c) {
  return _mm_mask_blend_epi8(lanes, c.homogeneous, c.heterogeneous);
}
#endif

#if XSIMD_WITH_NEON64
std::true_type narrowsToBytes(uint32x4_t);
inline uint8x8_t chooseBytes(uint32x4_t lanes, const ByteChoice& c) {
  const uint16x4_t half = vmovn_u32(lanes);
  return vbsl_u8(vmovn_u16(vcombine_u16(half, half)), c.heterogeneous, c.homogeneous);
}
#endif

// The first `count` bytes of a register of chooseBytes, to out.
#if XSIMD_WITH_SSE2
template <int count>
inline void storeBytes(__m128i bytes, uint8_t* out) {
  static_assert(count == 4 || count == 8 || count == 16, "a batch of 4, 8 or 16 lanes");
  if constexpr (count == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  } else if constexpr (count == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  } else {
    const int32_t word = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &word, 4);
  }
}
#elif XSIMD_WITH_NEON64
template <int count>
inline void storeBytes(uint8x8_t bytes, uint8_t* out) {
  static_assert(count == 4, "a batch of 4 lanes");
  const uint32_t word = vget_lane_u32(vreinterpret_u32_u8(bytes), 0);
  std::memcpy(out, &word, 4);
}
#endif

// Writes out[k] for the lanes k of a batch: heterogeneous where lane k of
// the comparison holds, homogeneous elsewhere. With chooseBytes for the
// comparison's register, straight from the register; otherwise its lane bits
// index kSpread, eight at a time.
template <class A>
class DecisionBytes {
 public:
  DecisionBytes(uint8_t homogeneous, uint8_t heterogeneous)
      : choice_(homogeneous, heterogeneous),
        clear_(homogeneous * UINT64_C(0x0101010101010101)),
        flip_((homogeneous ^ heterogeneous) * UINT64_C(0x0101010101010101)) {}

  void store(const xsimd::batch_bool<float, A>& heterogeneousLanes, uint8_t* out) const {
    using Register = typename xsimd::batch_bool<float, A>::register_type;
    constexpr int L = static_cast<int>(xsimd::batch<float, A>::size);
    const Register lanes = static_cast<Register>(heterogeneousLanes);
    if constexpr (decltype(narrowsToBytes(lanes))::value) {
      storeBytes<L>(chooseBytes(lanes, choice_), out);
    } else {
      const uint32_t bits = xsimd_compat::laneBits(heterogeneousLanes);
      for (int h = 0; h < L; h += 8) {
        const uint64_t bytes = clear_ ^ (kSpread.bytes[(bits >> h) & 0xFFu] & flip_);
        std::memcpy(out + h, &bytes, L < 8 ? L : 8);
      }
    }
  }

 private:
  ByteChoice choice_;
  uint64_t clear_, flip_;
};

}  // namespace VORAL_SIMD_NAMESPACE
