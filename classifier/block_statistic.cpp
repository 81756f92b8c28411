#include "classifier/block_statistic.h"

#include <cstddef>
#include <limits>

#include "classifier/block_kernels.h"
#include "classifier/block_statistic_testing.h"
#include "classifier/block_walk.h"
#include "classifier/classify_homogeneity.h"
#include "classifier/interleaved_runs.h"
#include "engine/log_float.h"

namespace {

// The walk's consumer that turns each run's sums into statistics and writes
// the rows of S, NaN on the border.
class StatisticConsumer {
 public:
  StatisticConsumer(FloatRowSink& out, int N, int outCols, const BlockKernels& kernels)
      : out(out),
        kernels(kernels),
        halfN(N / 2),
        right(N / 2 + outCols),
        N2(blockArea(N)),
        c(logFloat(N2)) {}

  void borderRow(int r) {
    float* row = out.row(r);
    for (int j = 0; j < out.cols; ++j) row[j] = kNaN;
  }

  void beginRow(int r) {
    float* row = out.row(r);
    for (int j = 0; j < halfN; ++j) row[j] = kNaN;
    for (int j = right; j < out.cols; ++j) row[j] = kNaN;
    statisticRow = row + halfN;
  }

  void run(const InterleavedRun& run, const float* sumSq, const float* sumLog) {
    if (kernels.lanes == 1) {
      kernels.statistic(sumSq, sumLog, run.count, N2, c, statisticRow + run.first);
    } else {
      kernels.statistic(sumSq, sumLog, run.P * kernels.lanes, N2, c, statistics);
      kernels.deinterleaveFloats(statistics, run.count, run.P, statisticRow + run.first);
    }
  }

  void finish() { out.finish(); }

 private:
  static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  FloatRowSink& out;
  const BlockKernels& kernels;
  const int halfN;
  const int right;
  const float N2;
  const float c;
  float* statisticRow = nullptr;
  alignas(64) float statistics[kBlockRunSlots];
};

}  // namespace

void computeBlockStatisticWith(RowSource& rows, FloatRowSink& out, int N,
                               const BlockKernels& kernels) {
  const int outCols = rows.cols - N + 1;
  const InterleavedRuns runs(outCols, N, kernels.lanes, kBlockRunLength);
  StatisticConsumer consumer(out, N, outCols, kernels);
  walkBlockSums(rows, N, kernels, runs, consumer);
}

void computeBlockStatisticWith(const cv::Mat_<float>& image, cv::Mat_<float>& S, int N,
                               const BlockKernels& kernels) {
  S.create(image.rows, image.cols);
  ImageRows rows(image);
  FloatImageRows out(S);
  computeBlockStatisticWith(rows, out, N, kernels);
}

void computeBlockStatistic(RowSource& rows, FloatRowSink& out, int N) {
  computeBlockStatisticWith(rows, out, N, bestBlockKernels());
}

void computeBlockStatisticPlain(RowSource& rows, FloatRowSink& out, int N) {
  computeBlockStatisticWith(rows, out, N, plainBlockKernels());
}

void computeBlockStatistic(const cv::Mat_<float>& image, cv::Mat_<float>& S, int N) {
  computeBlockStatisticWith(image, S, N, bestBlockKernels());
}

void computeBlockStatisticPlain(const cv::Mat_<float>& image, cv::Mat_<float>& S, int N) {
  computeBlockStatisticWith(image, S, N, plainBlockKernels());
}
