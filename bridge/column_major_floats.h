// ColumnMajorFloats: the rows of a single-precision result written into the
// host's column-major array a band of rows at a time: the writer fills the
// rows of a band buffer, and each full band is transposed, in blocks, into
// the array's columns, so that no row-major copy of the whole result is
// made. The float counterpart of ColumnMajorMask.
#pragma once

#include <cstddef>

#include <opencv2/core.hpp>

#include "engine/float_row_sink.h"

class ColumnMajorFloats final : public FloatRowSink {
 public:
  // Bands hold at most kBandRows rows, one 64-byte line of a column; after
  // the first, each starts on a cache line of the array's first column, so
  // that at column strides of a multiple of 64 bytes every column of a band
  // is written in whole lines.
  static constexpr int kBandRows = 16;

  // data holds rows * cols floats, column after column, and must outlive
  // the sink; the band is allocated here.
  ColumnMajorFloats(float* data, int rows, int cols);

  // Row r of the band from r on; the band held before goes into the array.
  float* row(int r) override;
  // Writes the last band into the array.
  void finish() override;

  // The number of rows in the band from row r of an array of `rows` rows at
  // data: up to the next row that starts on a cache line of the first
  // column, at most kBandRows, or the rest of the array.
  static int bandRowsFrom(const float* data, int rows, int r);

  // data[c * ld + r] = band(r, c) for every row and column of the band.
  static void bandToColumns(const cv::Mat_<float>& band, float* data, size_t ld);

 private:
  void flush();

  float* data;
  cv::Mat_<float> band;
  int bandFirst = 0;
  int bandEnd = 0;
};
