#include "bridge/column_major_floats.h"

#include <algorithm>
#include <cstdint>

namespace {

// Columns of a band transposed together: a block of kBlockCols columns of
// at most kBandRows rows, 4 KB, read from the band's rows and written as
// one line of each column.
constexpr int kBlockCols = 64;

}  // namespace

static_assert(ColumnMajorFloats::kBandRows * sizeof(float) == 64, "a band is one line a column");

int ColumnMajorFloats::bandRowsFrom(const float* data, int rows, int r) {
  const auto line = static_cast<int>(reinterpret_cast<uintptr_t>(data + r) % 64 / sizeof(float));
  return std::min(rows - r, kBandRows - line);
}

void ColumnMajorFloats::bandToColumns(const cv::Mat_<float>& band, float* data, size_t ld) {
  const int rows = band.rows, cols = band.cols;
  for (int c0 = 0; c0 < cols; c0 += kBlockCols) {
    const int c1 = std::min(cols, c0 + kBlockCols);
    for (int c = c0; c < c1; ++c) {
      float* column = data + static_cast<size_t>(c) * ld;
      for (int r = 0; r < rows; ++r) column[r] = band(r, c);
    }
  }
}

ColumnMajorFloats::ColumnMajorFloats(float* data, int rows, int cols)
    : FloatRowSink(rows, cols), data(data), band(std::min(kBandRows, rows), cols) {}

float* ColumnMajorFloats::row(int r) {
  if (r < bandFirst || r >= bandEnd) {
    flush();
    bandFirst = r;
    bandEnd = r + bandRowsFrom(data, rows, r);
  }
  return band[r - bandFirst];
}

void ColumnMajorFloats::finish() {
  flush();
}

void ColumnMajorFloats::flush() {
  if (bandEnd > bandFirst)
    bandToColumns(band.rowRange(0, bandEnd - bandFirst), data + bandFirst,
                  static_cast<size_t>(rows));
  bandFirst = bandEnd = 0;
}
