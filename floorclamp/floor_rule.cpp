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
  for (; i + B::size <= count; i += B::size) {
    const B v = roundedToSingle(B::load_unaligned(in + i));
    xsimd::select(raised > v, raised, v).store_unaligned(out + i);
  }
#endif
  for (; i < count; ++i) out[i] = raisedSingle(in[i], floor);
}
