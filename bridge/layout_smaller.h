// smaller(), the lesser of two ints, for the bridge's kernels of one target
// (see engine/kernel_file_target.h).
#pragma once

#include "engine/kernel_file_target.h"

namespace VORAL_SIMD_NAMESPACE {

// The smaller of a and b (not std::min: its instances are shared with the
// baseline code at link time).
inline int smaller(int a, int b) {
  return a < b ? a : b;
}

}  // namespace VORAL_SIMD_NAMESPACE
