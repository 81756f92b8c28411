// FloatRowSink: the rows of a single-precision result, handed out one at a
// time for writing in increasing order, so that the result need not exist
// whole: the rows of an image (FloatImageRows), or rows written on into the
// host's layout a band at a time (bridge/column_major_floats.h). The
// float counterpart of RowSink.
#pragma once

#include <opencv2/core.hpp>

class FloatRowSink {
 public:
  FloatRowSink(int rows, int cols) : rows(rows), cols(cols) {}
  virtual ~FloatRowSink() = default;
  FloatRowSink(const FloatRowSink&) = delete;
  FloatRowSink& operator=(const FloatRowSink&) = delete;

  // The `cols` floats of row r, for the writer to fill, every one of them;
  // valid until the next call. Rows are asked for in increasing order,
  // each once.
  virtual float* row(int r) = 0;

  // After the last row: whatever is still held goes where it belongs.
  virtual void finish() {}

  const int rows;
  const int cols;
};

// The rows of an image that outlives it.
class FloatImageRows final : public FloatRowSink {
 public:
  explicit FloatImageRows(cv::Mat_<float>& image)
      : FloatRowSink(image.rows, image.cols), image(&image) {}
  float* row(int r) override { return (*image)[r]; }

 private:
  cv::Mat_<float>* image;
};
