// A test image whose element (r, c) holds 100 * r + c, so that the origin of
// any view, and the source of any copied value, can be read off its values.
#pragma once

#include <opencv2/core.hpp>

inline cv::Mat_<float> numbered(int rows, int cols) {
  cv::Mat_<float> image(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) image(r, c) = static_cast<float>(100 * r + c);
  return image;
}
