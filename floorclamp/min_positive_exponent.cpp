#include "floorclamp/min_positive_exponent.h"

#include <cmath>
#include <limits>

float smallestPositive(const cv::Mat_<float>& image) {
  float m = std::numeric_limits<float>::quiet_NaN();
  for (int r = 0; r < image.rows; ++r) {
    const float* row = image[r];
    for (int c = 0; c < image.cols; ++c) {
      const float v = row[c];
      // !(m > 0) holds while m is still NaN, so the first positive element
      // is taken wherever it stands; a NaN v fails v > 0.
      if (v > 0.0f && (m > v || !(m > 0.0f))) m = v;
    }
  }
  return m;
}

std::optional<int> minPositiveExponent(const cv::Mat_<float>& image) {
  const float m = smallestPositive(image);
  if (!(m > 0.0f) || std::isinf(m)) return std::nullopt;
  const float l = logf(m);
  const double q = static_cast<double>(l) / log(2.0);
  return static_cast<int>(floor(q));
}
