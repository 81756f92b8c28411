// BlockGrid: a fixed grid of equally sized block views over a float image,
// made once at construction and found afterwards by two table reads.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

class BlockGrid {
 public:
  // Lays blocks of blockRows x blockCols over source at the given steps.
  // Preconditions: all four counts are at least 1. The grid keeps the
  // address of source; its views share (and hold a reference on) the buffer
  // that source has now.
  BlockGrid(cv::Mat_<float>& source, int blockRows, int blockCols, int rowStep, int colStep);

  BlockGrid(const BlockGrid&) = delete;
  BlockGrid& operator=(const BlockGrid&) = delete;

  // The view at grid position (gridRow, gridCol); no range test.
  const cv::Mat_<float>& at(int gridRow, int gridCol) const {
    return blocks[rowStart[gridRow] + gridCol];
  }

 public:
  const cv::Mat_<float>* const source;  // the image the grid was built over
  const int blockRows;
  const int blockCols;
  const int gridRows;
  const int gridCols;

 private:
  std::vector<int> rowStart;
  std::vector<cv::Mat_<float>> blocks;
};
