// Conversions between the host's column-major double arrays and the
// row-major single-precision images (and byte masks) the functions work on.
#pragma once

#include <opencv2/core.hpp>

#include "mex.h"

// Fills image with the real, full, two-index double matrix held by array,
// each element rounded to single precision. Refuses any other array through
// the host's error call (which does not return); image is then untouched.
void floatImageFromArray(const mxArray* array, cv::Mat_<float>& image);

// A new logical array of the mask's size holding the mask's bytes.
mxArray* logicalArrayFromMask(cv::Mat_<uchar> mask);

// A new double array of the image's size holding its values widened exactly.
mxArray* doubleArrayFromImage(cv::Mat_<float> image);
