// RowSink: the rows of a byte mask, handed out one at a time for writing in
// increasing order, so that the mask need not exist whole: the rows of a
// mask (MaskRows), or rows written on into the host's layout a band at a
// time (bridge/column_major_mask.h).
#pragma once

#include <opencv2/core.hpp>

class RowSink {
 public:
  RowSink(int rows, int cols) : rows(rows), cols(cols) {}
  virtual ~RowSink() = default;
  RowSink(const RowSink&) = delete;
  RowSink& operator=(const RowSink&) = delete;

  // The `cols` bytes of row r, for the writer to fill, every one of them;
  // valid until the next call. Rows are asked for in increasing order,
  // each once.
  virtual uchar* row(int r) = 0;

  // After the last row: whatever is still held goes where it belongs.
  virtual void finish() {}

  const int rows;
  const int cols;
};

// The rows of a mask that outlives it.
class MaskRows final : public RowSink {
 public:
  explicit MaskRows(cv::Mat_<uchar>& mask) : RowSink(mask.rows, mask.cols), mask(&mask) {}
  uchar* row(int r) override { return (*mask)[r]; }

 private:
  cv::Mat_<uchar>* mask;
};
