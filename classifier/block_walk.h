// The one walk over an image's block positions that the classification and
// the block statistic share: two sliding windows stream the logarithms and
// the squares of the image in the kernel variant's interleaved layout, and
// for each output row the variant's kernels form the two sums of every
// position of each run, from scratch, from its own N * N values in the plain
// order; a consumer turns each run's sums into its output row. Included by
// the drivers' sources only (internal linkage).
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "classifier/block_kernels.h"
#include "classifier/interleaved_runs.h"
#include "engine/element_ops.h"
#include "engine/row_source.h"
#include "engine/sliding_block_window.h"

namespace {

// Writes the ring rows of a window: the logarithm of every element, or its
// square, and for a variant of more than one lane each run of the row
// interleaved: the squares as they are interleaved, the logarithms through
// a scratch row (the halo of each run would take them twice).
struct InterleavingOp {
  const BlockKernels* kernels;
  const InterleavedRuns* runs;
  int N;
  bool square;
  float* scratch;  // a row of the source's length, for more than one lane
  void operator()(const cv::Mat_<float>& src, cv::Mat_<float>& dst) const {
    const float* in = src[0];
    if (runs->lanes == 1) {
      if (square) {
        SquareOp()(src, dst);
      } else {
        kernels->logRow(in, dst[0], src.cols);
      }
      return;
    }
    if (!square) {
      kernels->logRow(in, scratch, src.cols);
      in = scratch;
    }
    for (const InterleavedRun& run : runs->runs)
      kernels->interleave(in + run.first, run.count, run.P, N, square, dst[0] + run.offset);
  }
};

// The walk. Output row r of the image's rows holds the positions of block
// row r - N / 2; the consumer is told, in increasing order of r,
//   consumer.borderRow(r)          for each row no block row reaches,
//   consumer.beginRow(r)           before the runs of a row of positions,
//   consumer.run(run, sumSq, sumLog)  for each run of that row: the sums of
//                                  its positions in the variant's layout
//                                  (P * L of them, the plain order for one
//                                  lane),
// and consumer.finish() at the end.
template <class Consumer>
void walkBlockSums(RowSource& image, int N, const BlockKernels& kernels,
                   const InterleavedRuns& runs, Consumer& consumer) {
  std::vector<float> scratch(kernels.lanes == 1 ? 0 : static_cast<size_t>(image.cols));
  const InterleavingOp logOp{&kernels, &runs, N, false, scratch.data()};
  const InterleavingOp squareOp{&kernels, &runs, N, true, nullptr};
  SlidingBlockWindow<InterleavingOp> logWindow(image, logOp, N, runs.width);
  SlidingBlockWindow<InterleavingOp> squareWindow(image, squareOp, N, runs.width);

  const int halfN = N / 2;
  int r = 0;
  for (; r < halfN; ++r) consumer.borderRow(r);
  alignas(64) float sumSq[kBlockRunSlots];
  alignas(64) float sumLog[kBlockRunSlots];
  for (int i = 0; i < logWindow.outRows; ++i, ++r) {
    logWindow.advance(i);
    squareWindow.advance(i);
    const RingRows S = squareWindow.ringRows(i);
    const RingRows L = logWindow.ringRows(i);
    consumer.beginRow(r);
    for (const InterleavedRun& run : runs.runs) {
      kernels.sums(S.first + run.offset, L.first + run.offset, S.step, N, run.P, sumSq, sumLog);
      consumer.run(run, sumSq, sumLog);
    }
  }
  for (; r < image.rows; ++r) consumer.borderRow(r);
  consumer.finish();
}

}  // namespace
