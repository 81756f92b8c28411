// RowSource: the rows of a float image, one at a time by index, as the
// sliding windows read them, so that the image need not exist whole: the
// rows of an image (ImageRows), or rows converted on request from the
// host's layout (bridge/column_major_rows.h).
#pragma once

#include <opencv2/core.hpp>

class RowSource {
 public:
  RowSource(int rows, int cols) : rows(rows), cols(cols) {}
  virtual ~RowSource() = default;
  RowSource(const RowSource&) = delete;
  RowSource& operator=(const RowSource&) = delete;

  // The `cols` floats of row r, 0 <= r < rows; valid until the next call.
  virtual const float* row(int r) = 0;

  const int rows;
  const int cols;
};

// The rows of an image that outlives it.
class ImageRows final : public RowSource {
 public:
  explicit ImageRows(const cv::Mat_<float>& image)
      : RowSource(image.rows, image.cols), image(&image) {}
  const float* row(int r) override { return (*image)[r]; }

 private:
  const cv::Mat_<float>* image;
};
