// StridedRows: the rows of a two-index array of doubles or floats laid out
// with any strides (a NumPy array or a view of one), as single-precision
// rows read in place: float rows whose elements are adjacent are handed out
// as they are, columns of adjacent elements are converted a band of rows at
// a time (the bridge's transposes), any other layout one row at a time.
#pragma once

#include <cstddef>

#include <opencv2/core.hpp>

#include "engine/row_source.h"

// Where an array's elements are: element (r, c) at
// data + r * rowStride + c * colStride bytes, strides of either sign.
struct StridedArray {
  const void* data;
  int rows;
  int cols;
  std::ptrdiff_t rowStride;
  std::ptrdiff_t colStride;
  bool isDouble;  // doubles, rounded to single precision; otherwise floats
};

class StridedRows final : public RowSource {
 public:
  // How the rows are formed, chosen from the layout.
  enum class Mode {
    inPlace,      // floats, adjacent along a row: the array's own rows
    rowByRow,     // a row converted or gathered at a time
    columnBands,  // adjacent along a column: bands of rows transposed
  };

  // The array must outlive the source; only a band is allocated here.
  explicit StridedRows(const StridedArray& array);

  const float* row(int r) override;

  Mode mode() const { return how; }

  // The mode that a layout takes.
  static Mode modeOf(const StridedArray& array);

 private:
  void convertRow(int r, float* out) const;
  void convertBand(int first, int count);

  StridedArray array;
  Mode how;
  cv::Mat_<float> band;
  int bandFirst = 0;
  int bandCount = 0;
};
