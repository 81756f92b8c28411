// Conversions between the host's column-major double arrays and the
// row-major single-precision images (and byte masks) the functions work on.
#pragma once

#include <opencv2/core.hpp>

#include "mex.h"

// The rows and columns of a real, full, two-index double matrix with fewer
// than 2^31 rows and columns (an N-D array counts its trailing dimensions as
// columns). Refuses any other array through the host's error call, checking
// class, then sparsity, then complexity, then size.
struct MatrixSize {
  size_t rows;
  size_t cols;
};
MatrixSize checkedDoubleMatrix(const mxArray* array);

// Fills image with the real, full, two-index double matrix held by array,
// each element rounded to single precision. Refuses any other array through
// the host's error call (which does not return); image is then untouched.
void floatImageFromArray(const mxArray* array, cv::Mat_<float>& image);

// A new rows-by-cols double array whose elements are left for the caller to
// write, every one of them.
mxArray* newUninitDoubleArray(size_t rows, size_t cols);

// A new rows-by-cols single array whose elements are left for the caller
// to write, every one of them.
mxArray* newUninitSingleArray(size_t rows, size_t cols);

// A new rows-by-cols logical array whose elements are left for the caller
// to write, every one of them.
mxArray* newUninitLogicalArray(size_t rows, size_t cols);

// A new double array of the image's size holding its values widened exactly.
mxArray* doubleArrayFromImage(cv::Mat_<float> image);
