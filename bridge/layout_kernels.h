// The conversions of the bridge between the host's column-major arrays and
// row-major images, as one table per variant: the plain banded copies of
// layout_copy.h, and transposing kernels compiled for each target of
// engine/simd_targets.h (see layout_kernels_impl.h). The widest variant the
// processor runs is chosen once; every variant converts each element exactly
// as a plain loop would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/simd_dispatch.h"

struct LayoutKernels {
  const char* name;
  // image[r * step + c] = float(data[c * ld + r]): the rows of a column-major
  // array whose columns are ld apart (ld >= rows), or some of its rows.
  void (*doublesToImage)(const double* data, size_t ld, int rows, int cols, float* image,
                         size_t step);
  // data[c * rows + r] = double(image[r * step + c]).
  void (*imageToDoubles)(const float* image, size_t step, int rows, int cols, double* data);
  // data[c * ld + r] = mask[r * step + c]: the rows of a mask into a
  // column-major array whose columns are ld apart (ld >= rows), or into
  // some of its rows.
  void (*maskToBytes)(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data,
                      size_t ld);
};
VORAL_SIMD_DECLARE_FAMILY(LayoutKernels)

// Every variant this processor runs, widest first, the plain one last.
std::vector<LayoutKernels> runnableLayoutKernels();

// image(r, c) = float(data[c * image.rows + r]).
void doublesToImage(const double* data, cv::Mat_<float>& image);

// rows(r, c) = float(data[c * ld + r]): rows of a column-major array whose
// columns are ld apart, from the one data points into.
void doublesToRows(const double* data, size_t ld, cv::Mat_<float>& rows);

// data[c * image.rows + r] = double(image(r, c)).
void imageToDoubles(const cv::Mat_<float>& image, double* data);

// data[c * mask.rows + r] = mask(r, c).
void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data);

// data[c * ld + r] = rows(r, c): rows of a mask into a column-major array
// whose columns are ld apart, at the first of them, which data points into.
void maskRowsToBytes(const cv::Mat_<uchar>& rows, uint8_t* data, size_t ld);
