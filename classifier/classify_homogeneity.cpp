#include "classifier/classify_homogeneity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "classifier/block_kernels.h"
#include "engine/element_ops.h"
#include "engine/log_float.h"
#include "engine/sliding_block_window.h"

namespace {

// Block positions handled per kernel call: their sums stay in L1.
constexpr int kRun = 512;

// The logarithm of every element, by the chosen variant's row kernel; the
// same values as LogOp.
struct KernelLogOp {
  LogRowFn logRow;
  void operator()(const cv::Mat_<float>& src, cv::Mat_<float>& dst) const {
    for (int i = 0; i < src.rows; ++i) logRow(src[i], dst[i], src.cols);
  }
};

}  // namespace

float blockArea(int N) {
  return static_cast<float>(static_cast<int64_t>(N) * static_cast<int64_t>(N));
}

// The block sums of a run of adjacent positions are formed side by side in
// vector lanes, each lane adding exactly the values of its own block in the
// plain order, read through the first position's views (the blocks of one
// output row share their ring rows). The result is the plain path's, byte
// for byte.
void classifyHomogeneity(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                         float threshold, uchar homogeneousValue, uchar heterogeneousValue) {
  classifyHomogeneity(image, mask, N, threshold, homogeneousValue, heterogeneousValue,
                      bestBlockKernels());
}

void classifyHomogeneity(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                         float threshold, uchar homogeneousValue, uchar heterogeneousValue,
                         const BlockKernels& kernels) {
  const KernelLogOp logOp{kernels.logRow};
  const SquareOp squareOp;
  SlidingBlockWindow<KernelLogOp> logWindow(image, logOp, N);
  SlidingBlockWindow<SquareOp> squareWindow(image, squareOp, N);

  const int halfN = N / 2;
  const float N2 = blockArea(N);
  const float limit = threshold + logFloat(N2);

  static_cast<cv::Mat&>(mask) = cv::Scalar(static_cast<double>(heterogeneousValue), 0, 0, 0);

  alignas(64) float sumSq[kRun];
  alignas(64) float sumLog[kRun];
  for (int i = 0; i < logWindow.outRows; ++i) {
    logWindow.advance(i);
    squareWindow.advance(i);
    uchar* maskRow = mask[i + halfN] + halfN;
    for (int j = 0; j < logWindow.outCols; j += kRun) {
      const int count = std::min(kRun, logWindow.outCols - j);
      const cv::Mat_<float>& S = squareWindow.block(i, j);
      const cv::Mat_<float>& L = logWindow.block(i, j);
      kernels.sums(S[0], L[0], S.step1(), N, count, sumSq, sumLog);
      kernels.decide(sumSq, sumLog, count, N2, limit, homogeneousValue, heterogeneousValue,
                     maskRow + j);
    }
  }
}
