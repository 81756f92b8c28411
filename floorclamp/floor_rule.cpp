#include "floorclamp/floor_rule.h"

#include <algorithm>
#include <cstdlib>

#include "floorclamp/double_lanes.h"

namespace {

inline double raisedSingle(double value, float floor) {
  const float v = static_cast<float>(value);
  return static_cast<double>(floor > v ? floor : v);
}

}  // namespace

int clampExponent(int e0) {
  return std::max(e0 - 2, std::min(e0, -24));
}

float floorValue(int e) {
  double result = 1.0;
  double base = 2.0;
  for (unsigned bits = static_cast<unsigned>(std::abs(e)); bits != 0; bits >>= 1) {
    if (bits & 1u) result *= base;
    base *= base;
  }
  if (e < 0) result = 1.0 / result;
  return static_cast<float>(result);
}

void raiseToFloor(cv::Mat_<float>& image, float floor) {
  for (int r = 0; r < image.rows; ++r) {
    float* row = image[r];
    for (int c = 0; c < image.cols; ++c) {
      row[c] = floor > row[c] ? floor : row[c];
    }
  }
}

void raiseSinglesToFloor(const double* in, size_t count, float floor, double* out) {
  size_t i = 0;
#if VORAL_DOUBLE_LANES
  // In double precision throughout: widening is exact and keeps the order,
  // so floor > float(v) exactly when double(floor) > double(float(v)), and
  // the select gives the bits of double(floor) or of double(float(v)).
  using B = DoubleLanes;
  const B raised(static_cast<double>(floor));
  // Four batches a step, then one at a time: the loop's own overhead is
  // spread over more elements.
  for (; i + 4 * B::size <= count; i += 4 * B::size) {
    const B v0 = roundedToSingle(B::load_unaligned(in + i));
    const B v1 = roundedToSingle(B::load_unaligned(in + i + B::size));
    const B v2 = roundedToSingle(B::load_unaligned(in + i + 2 * B::size));
    const B v3 = roundedToSingle(B::load_unaligned(in + i + 3 * B::size));
    xsimd::select(raised > v0, raised, v0).store_unaligned(out + i);
    xsimd::select(raised > v1, raised, v1).store_unaligned(out + i + B::size);
    xsimd::select(raised > v2, raised, v2).store_unaligned(out + i + 2 * B::size);
    xsimd::select(raised > v3, raised, v3).store_unaligned(out + i + 3 * B::size);
  }
  for (; i + B::size <= count; i += B::size) {
    const B v = roundedToSingle(B::load_unaligned(in + i));
    xsimd::select(raised > v, raised, v).store_unaligned(out + i);
  }
#endif
  for (; i < count; ++i) out[i] = raisedSingle(in[i], floor);
}
