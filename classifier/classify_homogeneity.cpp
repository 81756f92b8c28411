#include "classifier/classify_homogeneity.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "classifier/block_kernels.h"
#include "classifier/block_walk.h"
#include "classifier/classify_homogeneity_testing.h"
#include "classifier/interleaved_runs.h"
#include "engine/log_float.h"

namespace {

// Fills a mask row with value: a row of the border that no block position
// reaches.
void fillRow(uchar* row, int cols, uchar value) {
  std::memset(row, value, static_cast<size_t>(cols));
}

// The walk's consumer that decides every position against
// limit = threshold + log(N * N) and writes the mask's rows.
class MaskConsumer {
 public:
  MaskConsumer(RowSink& mask, int N, int outCols, float threshold, uchar homogeneousValue,
               uchar heterogeneousValue, const BlockKernels& kernels)
      : mask(mask),
        kernels(kernels),
        halfN(N / 2),
        right(static_cast<size_t>(N / 2 + outCols)),
        N2(blockArea(N)),
        limit(threshold + logFloat(N2)),
        homogeneousValue(homogeneousValue),
        heterogeneousValue(heterogeneousValue) {}

  void borderRow(int r) { fillRow(mask.row(r), mask.cols, heterogeneousValue); }

  void beginRow(int r) {
    uchar* row = mask.row(r);
    std::memset(row, heterogeneousValue, static_cast<size_t>(halfN));
    std::memset(row + right, heterogeneousValue, static_cast<size_t>(mask.cols) - right);
    maskRow = row + halfN;
  }

  void run(const InterleavedRun& run, const float* sumSq, const float* sumLog) {
    if (kernels.lanes == 1) {
      kernels.decide(sumSq, sumLog, run.count, N2, limit, homogeneousValue, heterogeneousValue,
                     maskRow + run.first);
    } else {
      kernels.decide(sumSq, sumLog, run.P * kernels.lanes, N2, limit, homogeneousValue,
                     heterogeneousValue, decisions);
      kernels.deinterleave(decisions, run.count, run.P, maskRow + run.first);
    }
  }

  void finish() { mask.finish(); }

 private:
  RowSink& mask;
  const BlockKernels& kernels;
  const int halfN;
  const size_t right;
  const float N2;
  const float limit;
  const uchar homogeneousValue, heterogeneousValue;
  uchar* maskRow = nullptr;
  alignas(64) uint8_t decisions[kBlockRunSlots];
};

}  // namespace

float blockArea(int N) {
  return static_cast<float>(static_cast<int64_t>(N) * static_cast<int64_t>(N));
}

// The one driver of every variant: the shared walk (block_walk.h), each
// run's sums decided against limit = threshold + log(N * N).
void classifyHomogeneityWith(RowSource& image, RowSink& mask, int N, float threshold,
                             uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels) {
  const int outCols = image.cols - N + 1;
  const InterleavedRuns runs(outCols, N, kernels.lanes, kBlockRunLength);
  MaskConsumer consumer(mask, N, outCols, threshold, homogeneousValue, heterogeneousValue, kernels);
  walkBlockSums(image, N, kernels, runs, consumer);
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
