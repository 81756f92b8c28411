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

  // The number of rows in the band from row r of an array of `rows` rows
  // at data: up to the next row that starts on a cache line of the first
  // column, at most kBandRows, or the rest of the array.
  static int bandRowsFrom(const uint8_t* data, int rows, int r);

  // A buffer of `rows` mask rows of `cols` bytes, as the sink holds its
  // band: each row a cache line longer than the mask's, so that rows of a
  // multiple of 512 bytes do not put the lines that a block of the
  // transpose reads into the same few sets of the first-level cache.
  static cv::Mat_<uchar> bandBuffer(int rows, int cols);

 private:
  void flush();

  uint8_t* data;
  cv::Mat_<uchar> band;
  int bandFirst = 0;
  int bandEnd = 0;
};
