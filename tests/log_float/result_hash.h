// An order-independent hash of logFloat's results over a set of inputs, to
// compare runs on different processors: the sum over inputs of a mix of the
// input's and the result's bits.
#pragma once

#include <cstdint>

inline uint64_t resultHashTerm(uint32_t inputBits, uint32_t resultBits) {
  uint64_t v = (uint64_t{inputBits} << 32) | resultBits;
  v ^= v >> 33;
  v *= 0xff51afd7ed558ccdULL;
  v ^= v >> 33;
  v *= 0xc4ceb9fe1a85ec53ULL;
  return v ^ (v >> 33);
}
