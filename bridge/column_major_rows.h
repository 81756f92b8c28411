// ColumnMajorRows: the rows of the host's column-major double array as
// floats, converted on request a band of rows at a time into a buffer of
// that band, so that no float copy of the whole array is made.
#pragma once

#include <cstddef>

#include <opencv2/core.hpp>

#include "engine/row_source.h"

class ColumnMajorRows final : public RowSource {
 public:
  // Rows of kBandRows floats' worth of the array are converted at once.
  static constexpr int kBandRows = 32;

  // data holds rows * cols doubles, column after column, and must outlive
  // the source; the band is allocated here.
  ColumnMajorRows(const double* data, int rows, int cols);

  // Row r, converted with its band (the band from r on) when the band held
  // does not have it.
  const float* row(int r) override;

  // The number of rows in the band from row r of an array of `rows` rows
  // at data: kBandRows, or the rest of the array, or up to 7 fewer, so that
  // the band ends where the array's first column (and every column, when
  // the rows are a multiple of 8) crosses a cache line. A host's arrays
  // start 16 bytes into a line (malloc's large blocks), so that each column
  // of a band of 32 rows spans 5 lines, the last of which the next band
  // reads again; bands that end on lines read 4 lines a column.
  static int bandRowsFrom(const double* data, int rows, int r);

  // A buffer of `rows` converted rows of `cols` floats, as the source holds
  // its band: rows that start on cache lines, each a line longer than the
  // image's row in whole lines, so that rows of a multiple of 512 bytes
  // (2048 columns) do not put the lines that a tile writes into the same few
  // sets of the first-level cache, and that no line of the band is shared
  // by two rows (at 2056 columns a band otherwise takes a seventh longer).
  static cv::Mat_<float> bandBuffer(int rows, int cols);

 private:
  const double* data;
  cv::Mat_<float> band;
  int bandFirst = 0;
  int bandCount = 0;
};
