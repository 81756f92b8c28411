// ColumnMajorMask: the rows of a byte mask written into the host's
// column-major array a band of rows at a time: the writer fills the rows of
// a band buffer, and each full band is transposed into the array's columns,
// so that no row-major copy of the whole mask is made.
#pragma once

#include <cstddef>
#include <cstdint>

#include <opencv2/core.hpp>

#include "engine/row_sink.h"

class ColumnMajorMask final : public RowSink {
 public:
  // Bands hold at most kBandRows rows; after the first, each starts on a
  // cache line of the array's first column, so that at column strides of a
  // multiple of 64 bytes every column of a band is written in whole lines.
  static constexpr int kBandRows = 64;

  // data holds rows * cols bytes, column after column, and must outlive the
  // sink; the band is allocated here.
  ColumnMajorMask(uint8_t* data, int rows, int cols);

  // Row r of the band from r on; the band held before goes into the array.
  uchar* row(int r) override;
  // Writes the last band into the array.
  void finish() override;

 private:
  void flush();

  uint8_t* data;
  cv::Mat_<uchar> band;
  int bandFirst = 0;
  int bandEnd = 0;
};
