#include "floorclamp/min_positive_exponent.h"

#include <cmath>
#include <limits>

float smallestPositive(const cv::Mat_<float>& image) {
  // The smallest of the positive elements is the same whatever the order of
  // the visit (no NaN or zero takes part), so the rows are scanned with a
  // select that the compiler can vectorise.
  float m = std::numeric_limits<float>::infinity();
  for (int r = 0; r < image.rows; ++r) {
    const float* row = image[r];
    for (int c = 0; c < image.cols; ++c) {
      const float v = row[c];
      m = (v > 0.0f && v < m) ? v : m;  // a NaN v fails v > 0
    }
  }
  return m;
}

std::optional<int> minPositiveExponent(const cv::Mat_<float>& image) {
  const float m = smallestPositive(image);
  if (std::isinf(m)) return std::nullopt;
  const float l = logf(m);
  const double q = static_cast<double>(l) / log(2.0);
  return static_cast<int>(floor(q));
}
