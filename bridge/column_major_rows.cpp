#include "bridge/column_major_rows.h"

#include <algorithm>

#include "bridge/layout_kernels.h"

namespace {

// The band's rows one cache line longer than the image's: rows at a stride of
// a multiple of 512 bytes (2048 columns) would put the lines that a tile
// writes into the same few sets of the first-level cache.
cv::Mat_<float> makeBand(int rows, int cols) {
  cv::Mat_<float> padded(rows, cols + 16);
  return padded(cv::Range::all(), cv::Range(0, cols));
}

}  // namespace

ColumnMajorRows::ColumnMajorRows(const double* data, int rows, int cols)
    : RowSource(rows, cols), data(data), band(makeBand(std::min(kBandRows, rows), cols)) {}

const float* ColumnMajorRows::row(int r) {
  if (r < bandFirst || r >= bandFirst + bandCount) {
    bandFirst = r;
    bandCount = std::min(kBandRows, rows - r);
    cv::Mat_<float> rowsOfBand = band.rowRange(0, bandCount);
    doublesToRows(data + r, static_cast<size_t>(rows), rowsOfBand);
  }
  return band[r - bandFirst];
}
