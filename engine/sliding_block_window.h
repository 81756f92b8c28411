// SlidingBlockWindow: streams an element operation over a float image row by
// row through a ring of N + 1 transformed rows followed by N - 1 mirror rows,
// so that every N-by-N block of the transformed image is one ready view
// (the views made on the first request for one). An
// operation may also write its rows in a layout of its own, of another
// length; the ring rows are then read through ringRows().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <opencv2/core.hpp>

#include "engine/block_grid.h"
#include "engine/row_source.h"

// The N ring rows that hold the blocks of one output row: `first` is the
// row's first element of the top one, `step` floats lie between rows, and
// each row holds the source's columns.
struct RingRows {
  const float* first;
  size_t step;
};

template <class Op>
class SlidingBlockWindow {
 public:
  // Keeps the addresses of source and op, which must outlive the window.
  // Meant for N >= 1 and a source of at least N rows and N columns. op
  // writes ringCols floats a row (by default the source's columns); rows
  // whose length is a whole number of 64-byte lines start on a line.
  SlidingBlockWindow(RowSource& source, const Op& op, int N, int ringCols = -1)
      : SlidingBlockWindow(nullptr, &source, op, N, ringCols) {}

  // The same over the rows of an image.
  SlidingBlockWindow(const cv::Mat_<float>& image, const Op& op, int N, int ringCols = -1)
      : SlidingBlockWindow(std::make_unique<ImageRows>(image), nullptr, op, N, ringCols) {}

  SlidingBlockWindow(const SlidingBlockWindow&) = delete;
  SlidingBlockWindow& operator=(const SlidingBlockWindow&) = delete;

  // Makes the blocks of output row outRow available, transforming only the
  // source rows that are not in the ring yet. A row outside 0 .. outRows - 1
  // is refused with std::out_of_range and leaves the window as it was; a row
  // lower than the previous call's starts the ring afresh.
  void advance(int outRow) {
    if (outRow < 0 || outRow >= outRows) {
      throw std::out_of_range("SlidingBlockWindow::advance: row outside the image");
    }
    if (outRow < currentRow) restart();
    const int lo = std::max(outRow - margin, 0);
    const int hi = std::min(outRow + margin + 1, outRows);
    const int need = hi + blockRows - 1;
    endRow = hi;
    ringStart = (ringStart - firstRow + lo) % ringSize;
    int s = std::max(nextInputRow, lo);
    int slot = (s + ringStart - lo) % ringSize;
    while (s < need) {
      transformRow(s, slot);
      if (slot < blockRows - 1) {
        std::memcpy(ring[slot + ringSize], ring[slot], sizeof(float) * ring.cols);
      }
      slot = (slot + 1) % ringSize;
      s = s + 1;
    }
    firstRow = lo;
    currentRow = outRow;
    nextInputRow = need;
  }

  // The view of the transformed block whose top-left element is source
  // element (outRow, outCol), for a caller that takes one block at a time
  // from rows in the source's layout. Valid for the row of the last advance,
  // until the next one.
  const cv::Mat_<float>& block(int outRow, int outCol) const {
    // The grid only takes views of the ring; the window still owns it.
    if (!grid)
      grid = std::make_unique<BlockGrid>(const_cast<cv::Mat_<float>&>(ring), blockRows, blockCols,
                                         1, 1);
    return grid->at((ringStart - firstRow + outRow) % ringSize, outCol);
  }

  // The ring rows of every block of output row outRow at once, for a caller
  // that reads runs of adjacent blocks: in the source's layout,
  // block(outRow, c) starts at first + c. Valid like block().
  RingRows ringRows(int outRow) const {
    return RingRows{ring[(ringStart - firstRow + outRow) % ringSize], ring.step1()};
  }

 private:
  SlidingBlockWindow(std::unique_ptr<ImageRows> imageRows, RowSource* rows, const Op& op, int N,
                     int ringCols)
      : ownedRows(std::move(imageRows)),
        source(rows != nullptr ? rows : ownedRows.get()),
        op(&op),
        outRows(source->rows - N + 1),
        outCols(source->cols - N + 1),
        blockRows(N),
        blockCols(N),
        firstRow(0),
        currentRow(0),
        nextInputRow(0),
        endRow(0),
        ringSize(N + 1),
        ringStart(0),
        ring(makeRing(2 * N, ringCols < 0 ? source->cols : ringCols)),
        margin(0) {}

  static cv::Mat_<float> makeRing(int rows, int cols) {
    constexpr int kLine = 16;  // floats in a 64-byte line
    if (rows <= 0 || cols <= 0) return cv::Mat_<float>();
    if (cols % kLine != 0) return cv::Mat_<float>(rows, cols);
    // Rows of whole lines, in a buffer one line wider, from its first line
    // boundary on.
    cv::Mat_<float> padded(rows, cols + kLine);
    const size_t address = reinterpret_cast<size_t>(padded.data);
    const int skip = static_cast<int>((64 - address % 64) % 64 / sizeof(float));
    return padded(cv::Range::all(), cv::Range(skip, skip + cols));
  }

  void restart() {
    firstRow = 0;
    currentRow = 0;
    nextInputRow = 0;
    endRow = 0;
    ringStart = 0;
  }

  void transformRow(int inputRow, int slot) {
    cv::Mat_<float> slotView = ring(cv::Range(slot, slot + 1), cv::Range::all());
    const cv::Mat_<float> sourceRow(1, source->cols, const_cast<float*>(source->row(inputRow)));
    (*op)(sourceRow, slotView);
  }

  std::unique_ptr<ImageRows> ownedRows;  // when made over an image
  RowSource* source;
  const Op* op;

 public:
  const int outRows;
  const int outCols;

 private:
  int blockRows;
  int blockCols;
  int firstRow;
  int currentRow;
  int nextInputRow;
  int endRow;
  int ringSize;
  int ringStart;
  cv::Mat_<float> ring;
  // The views of every block of the ring, made when a block is first asked
  // for: a caller that reads the ring rows never pays for them.
  mutable std::unique_ptr<BlockGrid> grid;
  int margin;
};
