#include "bridge/column_major_rows.h"

#include <algorithm>

#include "bridge/layout_kernels.h"

ColumnMajorRows::ColumnMajorRows(const double* data, int rows, int cols)
    : RowSource(rows, cols), data(data), band(std::min(kBandRows, rows), cols) {}

const float* ColumnMajorRows::row(int r) {
  if (r < bandFirst || r >= bandFirst + bandCount) {
    bandFirst = r;
    bandCount = std::min(kBandRows, rows - r);
    cv::Mat_<float> rowsOfBand = band.rowRange(0, bandCount);
    doublesToRows(data + r, static_cast<size_t>(rows), rowsOfBand);
  }
  return band[r - bandFirst];
}
