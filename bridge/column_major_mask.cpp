#include "bridge/column_major_mask.h"

#include <algorithm>

#include "bridge/layout_kernels.h"

cv::Mat_<uchar> ColumnMajorMask::bandBuffer(int rows, int cols) {
  cv::Mat_<uchar> padded(rows, cols + 64);
  return padded(cv::Range::all(), cv::Range(0, cols));
}

// A band ends kBandRows rows past the start of the line of the first column
// that it starts in: so every band holds at least one row only if
// kBandRows is a line or more.
static_assert(ColumnMajorMask::kBandRows >= 64, "bands shorter than a line");

int ColumnMajorMask::bandRowsFrom(const uint8_t* data, int rows, int r) {
  const auto line = static_cast<int>(reinterpret_cast<uintptr_t>(data + r) % 64);
  return std::min(rows - r, kBandRows - line);
}

ColumnMajorMask::ColumnMajorMask(uint8_t* data, int rows, int cols)
    : RowSink(rows, cols), data(data), band(bandBuffer(std::min(kBandRows, rows), cols)) {}

uchar* ColumnMajorMask::row(int r) {
  if (r < bandFirst || r >= bandEnd) {
    flush();
    bandFirst = r;
    bandEnd = r + bandRowsFrom(data, rows, r);
  }
  return band[r - bandFirst];
}

void ColumnMajorMask::finish() {
  flush();
}

void ColumnMajorMask::flush() {
  if (bandEnd > bandFirst)
    maskRowsToBytes(band.rowRange(0, bandEnd - bandFirst), data + bandFirst,
                    static_cast<size_t>(rows));
  bandFirst = bandEnd = 0;
}
