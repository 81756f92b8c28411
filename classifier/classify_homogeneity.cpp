#include "classifier/classify_homogeneity.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "classifier/block_kernels.h"
#include "classifier/classify_homogeneity_testing.h"
#include "engine/element_ops.h"
#include "engine/log_float.h"
#include "engine/sliding_block_window.h"

namespace {

// Block positions handled per kernel call: their sums stay in L1.
constexpr int kRun = 512;

// The logarithm of every element by a variant's row kernel: the values of
// LogOp, which every variant reproduces.
struct KernelLogOp {
  LogRowFn logRow;
  void operator()(const cv::Mat_<float>& src, cv::Mat_<float>& dst) const {
    for (int i = 0; i < src.rows; ++i) logRow(src[i], dst[i], src.cols);
  }
};

// The border that no block position reaches: rows above and below the
// decisions, and the columns left and right of them, set to value; the
// decisions write every other element.
void fillBorder(cv::Mat_<uchar>& mask, int halfN, int outRows, int outCols, uchar value) {
  const size_t cols = static_cast<size_t>(mask.cols);
  const size_t right = static_cast<size_t>(halfN + outCols);
  for (int r = 0; r < mask.rows; ++r) {
    uchar* row = mask[r];
    if (r < halfN || r >= halfN + outRows) {
      std::memset(row, value, cols);
    } else {
      std::memset(row, value, static_cast<size_t>(halfN));
      std::memset(row + right, value, cols - right);
    }
  }
}

}  // namespace

float blockArea(int N) {
  return static_cast<float>(static_cast<int64_t>(N) * static_cast<int64_t>(N));
}

// The one driver of every variant. Two windows stream the logarithms and the
// squares of the image; for each output row, the ring rows of both are
// handed to the kernels a run of adjacent positions at a time: the sums of
// each position are formed from scratch from its own N * N values, in the
// plain order, and decided against limit = threshold + log(N * N).
void classifyHomogeneityWith(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                             float threshold, uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels) {
  const KernelLogOp logOp{kernels.logRow};
  const SquareOp squareOp;
  SlidingBlockWindow<KernelLogOp> logWindow(image, logOp, N);
  SlidingBlockWindow<SquareOp> squareWindow(image, squareOp, N);

  const int halfN = N / 2;
  const float N2 = blockArea(N);
  const float limit = threshold + logFloat(N2);

  fillBorder(mask, halfN, logWindow.outRows, logWindow.outCols, heterogeneousValue);

  alignas(64) float sumSq[kRun];
  alignas(64) float sumLog[kRun];
  for (int i = 0; i < logWindow.outRows; ++i) {
    logWindow.advance(i);
    squareWindow.advance(i);
    const RingRows S = squareWindow.ringRows(i);
    const RingRows L = logWindow.ringRows(i);
    uchar* maskRow = mask[i + halfN] + halfN;
    for (int j = 0; j < logWindow.outCols; j += kRun) {
      const int count = std::min(kRun, logWindow.outCols - j);
      kernels.sums(S.first + j, L.first + j, S.step, N, count, sumSq, sumLog);
      kernels.decide(sumSq, sumLog, count, N2, limit, homogeneousValue, heterogeneousValue,
                     maskRow + j);
    }
  }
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
