// Copies between a column-major array (the host's layout) and a row-major
// image, element by element with a conversion. The matrix is walked in bands
// of columns, each band row by row: the band's columns are read (or
// written) as sequential streams while each image row receives (or gives)
// as many adjacent elements, so both sides stay in cache and no access
// crosses a page per element. Each element is read once and written once;
// only the order of the accesses differs from a column-by-column walk.
#pragma once

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

namespace layout {

// Into the image, bands of 16 columns: a row of a band is then one line of
// floats, which a band writes whole, so that image rows at strides of a
// multiple of 512 bytes, whose lines crowd a few cache sets, are not
// fetched twice (at 2048 columns 8 columns take 1.7 times as long). Out of
// the image, bands of 8 columns, which 16 would slow by half as much again
// there.
constexpr int kToImageBand = 16;
constexpr int kFromImageBand = 8;

// The bands of Band columns from column c0 on, as many as fit, of columns
// M apart; returns the first column after them.
template <int Band, class From, class To, class Convert>
int bandsToImage(const From* data, size_t M, cv::Mat_<To>& image, int c0, Convert convert) {
  const int rows = image.rows, cols = image.cols;
  for (; c0 + Band <= cols; c0 += Band) {
    const From* in = data + static_cast<size_t>(c0) * M;
    for (int r = 0; r < rows; ++r) {
      To* out = image[r] + c0;
      for (int k = 0; k < Band; ++k) out[k] = convert(in[k * M + r]);
    }
  }
  return c0;
}

// image(r, c) = convert(data[c * ld + r]) for the image's rows and columns
// (ld: the image's rows unless given): bands of 16 columns, one of 8 where
// that many are left, then column by column.
template <class From, class To, class Convert>
void columnMajorToImage(const From* data, cv::Mat_<To>& image, Convert convert, size_t ld = 0) {
  const int rows = image.rows, cols = image.cols;
  const size_t M = ld != 0 ? ld : static_cast<size_t>(rows);
  int c0 = bandsToImage<kToImageBand>(data, M, image, 0, convert);
  c0 = bandsToImage<kToImageBand / 2>(data, M, image, c0, convert);
  for (; c0 < cols; ++c0) {
    const From* in = data + static_cast<size_t>(c0) * M;
    for (int r = 0; r < rows; ++r) image[r][c0] = convert(in[r]);
  }
}

// data[c * ld + r] = convert(image(r, c)) for the image's rows and columns
// (ld: the image's rows unless given).
template <class From, class To, class Convert>
void imageToColumnMajor(const cv::Mat_<From>& image, To* data, Convert convert, size_t ld = 0) {
  const int rows = image.rows, cols = image.cols;
  const size_t M = ld != 0 ? ld : static_cast<size_t>(rows);
  int c0 = 0;
  for (; c0 + kFromImageBand <= cols; c0 += kFromImageBand) {
    To* out = data + static_cast<size_t>(c0) * M;
    for (int r = 0; r < rows; ++r) {
      const From* in = image[r] + c0;
      for (int k = 0; k < kFromImageBand; ++k) out[k * M + r] = convert(in[k]);
    }
  }
  for (; c0 < cols; ++c0) {
    To* out = data + static_cast<size_t>(c0) * M;
    for (int r = 0; r < rows; ++r) out[r] = convert(image[r][c0]);
  }
}

// The same on raw buffers, in the signatures of the conversions' kernel
// tables: the plain variant, and the fallback of a target that has no
// transpose for a conversion. Internal linkage, as the instruction-set files
// include them too.
namespace {

// image[r * step + c] = float(data[c * ld + r]).
inline void doublesToImageBanded(const double* data, size_t ld, int rows, int cols, float* image,
                                 size_t step) {
  cv::Mat_<float> view(rows, cols, image, step * sizeof(float));
  columnMajorToImage(
      data, view, [](double v) { return static_cast<float>(v); }, ld);
}

// data[c * rows + r] = double(image[r * step + c]).
inline void imageToDoublesBanded(const float* image, size_t step, int rows, int cols,
                                 double* data) {
  const cv::Mat_<float> view(rows, cols, const_cast<float*>(image), step * sizeof(float));
  imageToColumnMajor(view, data, [](float v) { return static_cast<double>(v); });
}

// data[c * ld + r] = mask[r * step + c].
inline void maskToBytesBanded(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data,
                              size_t ld) {
  const cv::Mat_<uchar> view(rows, cols, const_cast<uint8_t*>(mask), step);
  imageToColumnMajor(
      view, data, [](uchar v) { return v; }, ld);
}

}  // namespace

}  // namespace layout
