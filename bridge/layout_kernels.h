// The conversions of the bridge with vector transposes: 8-by-8
// tiles are loaded as columns (or rows), transposed in registers and stored
// as rows (or columns). Compiled for AVX2 and for baseline x86-64 and chosen
// at run time; elsewhere, and for the tiles at the edges, the banded copies
// of layout_copy.h do the work. Every element is converted exactly as a plain
// loop would convert it.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

// image(r, c) = float(data[c * image.rows + r]).
void doublesToImage(const double* data, cv::Mat_<float>& image);

// data[c * image.rows + r] = double(image(r, c)).
void imageToDoubles(const cv::Mat_<float>& image, double* data);

// data[c * mask.rows + r] = mask(r, c).
void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data);
