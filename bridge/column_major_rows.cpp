/*
 * Serves rows out of a single band buffer. A request outside the held band overwrites that buffer,
 * so a pointer from an earlier call then shows other rows.
 */
#include "bridge/column_major_rows.h"

#include <algorithm>
#include <cstdint>

#include "bridge/layout_kernels.h"

cv::Mat_<float> ColumnMajorRows::bandBuffer(int rows, int cols) {
  constexpr int kLine = 16;  // floats
  cv::Mat_<float> padded(rows, (cols + kLine - 1) / kLine * kLine + kLine);
  return padded(cv::Range::all(), cv::Range(0, cols));
}

int ColumnMajorRows::bandRowsFrom(const double* data, int rows, int r) {
  if (rows - r <= kBandRows) return rows - r;
  // With data 16 bytes into a line and r = 0, end lies 16 bytes past a line, so the band gets 32 -
  // 2 = 30 rows and the next one starts on a line.
  const uintptr_t end = reinterpret_cast<uintptr_t>(data + r + kBandRows);
  return kBandRows - static_cast<int>(end % 64 / sizeof(double));
}

ColumnMajorRows::ColumnMajorRows(const double* data, int rows, int cols)
    : RowSource(rows, cols), data(data), band(bandBuffer(std::min(kBandRows, rows), cols)) {}

const float* ColumnMajorRows::row(int r) {
  if (r < bandFirst || r >= bandFirst + bandCount) {
    bandFirst = r;
    bandCount = bandRowsFrom(data, rows, r);
    cv::Mat_<float> rowsOfBand = band.rowRange(0, bandCount);
    doublesToRows(data + r, static_cast<size_t>(rows), rowsOfBand);
  }
  return band[r - bandFirst];
}
