#include "floorclamp/floor_rule.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Elements per chunk of raiseSinglesToFloor: a fixed count, so that the
// chunk's conversions and selects vectorise without a runtime trip count.
constexpr int kChunk = 8;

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

void raiseSinglesToFloor(const double* __restrict in, size_t count, float floor,
                         double* __restrict out) {
  size_t i = 0;
  for (; i + kChunk <= count; i += kChunk) {
    for (int k = 0; k < kChunk; ++k) out[i + k] = raisedSingle(in[i + k], floor);
  }
  for (; i < count; ++i) out[i] = raisedSingle(in[i], floor);
}
