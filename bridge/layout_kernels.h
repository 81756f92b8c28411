// The conversions of the bridge: 8-by-8 tiles are loaded as columns (or
// rows), transposed in registers and stored as rows (or columns), with AVX2
// for the floats and SSE2 or NEON for the mask, chosen at run time;
// elsewhere the banded copies of layout_copy.h do the work. Every element is
// converted exactly as a plain loop would convert it.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

// image(r, c) = float(data[c * image.rows + r]).
void doublesToImage(const double* data, cv::Mat_<float>& image);

// data[c * image.rows + r] = double(image(r, c)).
void imageToDoubles(const cv::Mat_<float>& image, double* data);

// data[c * mask.rows + r] = mask(r, c).
void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data);
