#include "classifier/classify_homogeneity.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "classifier/block_kernels.h"
#include "classifier/classify_homogeneity_testing.h"
#include "classifier/interleaved_runs.h"
#include "engine/element_ops.h"
#include "engine/log_float.h"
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

// Fills a mask row with value: a row of the border that no block position
// reaches.
void fillRow(uchar* row, int cols, uchar value) {
  std::memset(row, value, static_cast<size_t>(cols));
}

}  // namespace

float blockArea(int N) {
  return static_cast<float>(static_cast<int64_t>(N) * static_cast<int64_t>(N));
}

// The one driver of every variant. Two windows stream the logarithms and the
// squares of the image, in the variant's interleaved layout; for each output
// row, the ring rows of both are handed to the kernels a run of adjacent
// positions at a time: the sums of each position are formed from scratch
// from its own N * N values, in the plain order, and decided against
// limit = threshold + log(N * N).
void classifyHomogeneityWith(RowSource& image, RowSink& mask, int N, float threshold,
                             uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels) {
  const int outCols = image.cols - N + 1;
  const InterleavedRuns runs(outCols, N, kernels.lanes, kBlockRunLength);
  std::vector<float> scratch(kernels.lanes == 1 ? 0 : static_cast<size_t>(image.cols));
  const InterleavingOp logOp{&kernels, &runs, N, false, scratch.data()};
  const InterleavingOp squareOp{&kernels, &runs, N, true, nullptr};
  SlidingBlockWindow<InterleavingOp> logWindow(image, logOp, N, runs.width);
  SlidingBlockWindow<InterleavingOp> squareWindow(image, squareOp, N, runs.width);

  const int halfN = N / 2;
  const int cols = mask.cols;
  const size_t right = static_cast<size_t>(halfN + outCols);
  const float N2 = blockArea(N);
  const float limit = threshold + logFloat(N2);

  // The mask's rows in order: the border rows above, each row of
  // decisions between its border columns, the border rows below.
  int r = 0;
  for (; r < halfN; ++r) fillRow(mask.row(r), cols, heterogeneousValue);
  alignas(64) float sumSq[kBlockRunSlots];
  alignas(64) float sumLog[kBlockRunSlots];
  alignas(64) uint8_t decisions[kBlockRunSlots];
  for (int i = 0; i < logWindow.outRows; ++i, ++r) {
    logWindow.advance(i);
    squareWindow.advance(i);
    const RingRows S = squareWindow.ringRows(i);
    const RingRows L = logWindow.ringRows(i);
    uchar* row = mask.row(r);
    std::memset(row, heterogeneousValue, static_cast<size_t>(halfN));
    std::memset(row + right, heterogeneousValue, static_cast<size_t>(cols) - right);
    uchar* maskRow = row + halfN;
    for (const InterleavedRun& run : runs.runs) {
      kernels.sums(S.first + run.offset, L.first + run.offset, S.step, N, run.P, sumSq, sumLog);
      if (kernels.lanes == 1) {
        kernels.decide(sumSq, sumLog, run.count, N2, limit, homogeneousValue, heterogeneousValue,
                       maskRow + run.first);
      } else {
        kernels.decide(sumSq, sumLog, run.P * kernels.lanes, N2, limit, homogeneousValue,
                       heterogeneousValue, decisions);
        kernels.deinterleave(decisions, run.count, run.P, maskRow + run.first);
      }
    }
  }
  for (; r < mask.rows; ++r) fillRow(mask.row(r), cols, heterogeneousValue);
  mask.finish();
}

void classifyHomogeneityWith(RowSource& image, cv::Mat_<uchar>& mask, int N, float threshold,
                             uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels) {
  MaskRows rows(mask);
  classifyHomogeneityWith(image, rows, N, threshold, homogeneousValue, heterogeneousValue, kernels);
}

void classifyHomogeneityWith(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                             float threshold, uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels) {
  ImageRows rows(image);
  classifyHomogeneityWith(rows, mask, N, threshold, homogeneousValue, heterogeneousValue, kernels);
}

void classifyHomogeneity(RowSource& rows, RowSink& mask, int N, float threshold,
                         uchar homogeneousValue, uchar heterogeneousValue) {
  classifyHomogeneityWith(rows, mask, N, threshold, homogeneousValue, heterogeneousValue,
                          bestBlockKernels());
}

void classifyHomogeneityPlain(RowSource& rows, RowSink& mask, int N, float threshold,
                              uchar homogeneousValue, uchar heterogeneousValue) {
  classifyHomogeneityWith(rows, mask, N, threshold, homogeneousValue, heterogeneousValue,
                          plainBlockKernels());
}

void classifyHomogeneity(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                         float threshold, uchar homogeneousValue, uchar heterogeneousValue) {
  classifyHomogeneityWith(image, mask, N, threshold, homogeneousValue, heterogeneousValue,
                          bestBlockKernels());
}

void classifyHomogeneityPlain(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                              float threshold, uchar homogeneousValue, uchar heterogeneousValue) {
  classifyHomogeneityWith(image, mask, N, threshold, homogeneousValue, heterogeneousValue,
                          plainBlockKernels());
}
