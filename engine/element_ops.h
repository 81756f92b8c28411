// Element operations applied by a sliding block window to every value of a
// source row: LogOp (natural logarithm) and SquareOp (x * x), both in single
// precision and both without state.
#pragma once

#include <cmath>

#include <opencv2/core.hpp>

#include "engine/log_float.h"

// Writes logFloat(x), the correctly rounded logarithm, of every element of src into the same place
// of dst.
struct LogOp {
  void operator()(const cv::Mat_<float>& src, cv::Mat_<float>& dst) const {
    for (int i = 0; i < src.rows; ++i) {
      const float* in = src[i];
      float* out = dst[i];
      for (int j = 0; j < src.cols; ++j) out[j] = logFloat(in[j]);
    }
  }
};

// Writes x * x of every element of src into the same place of dst.
struct SquareOp {
  void operator()(const cv::Mat_<float>& src, cv::Mat_<float>& dst) const {
    for (int i = 0; i < src.rows; ++i) {
      const float* in = src[i];
      float* out = dst[i];
      for (int j = 0; j < src.cols; ++j) out[j] = in[j] * in[j];
    }
  }
};
