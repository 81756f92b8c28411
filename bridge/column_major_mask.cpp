#include "bridge/column_major_mask.h"

#include <algorithm>

#include "bridge/layout_kernels.h"

namespace {

// The band's rows one cache line longer than the mask's: rows at a stride
// of a multiple of 512 bytes would put the lines that a block of the
// transpose reads into the same few sets of the first-level cache.
cv::Mat_<uchar> makeBand(int rows, int cols) {
  cv::Mat_<uchar> padded(rows, cols + 64);
  return padded(cv::Range::all(), cv::Range(0, cols));
}

}  // namespace

ColumnMajorMask::ColumnMajorMask(uint8_t* data, int rows, int cols)
    : RowSink(rows, cols), data(data), band(makeBand(std::min(kBandRows, rows), cols)) {}

uchar* ColumnMajorMask::row(int r) {
  if (r < bandFirst || r >= bandEnd) {
    flush();
    const auto line = static_cast<int>(reinterpret_cast<uintptr_t>(data + r) % 64);
    bandFirst = r;
    bandEnd = std::min(rows, r + kBandRows - line);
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
