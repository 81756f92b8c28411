#include "engine/sliding_block_window.h"

#include "engine/log_float.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "numbered_image.h"

#include "engine/element_ops.h"

namespace {

// Copies values unchanged and records, per call, which source row it read
// (from the numbered values) and which memory row it wrote.
struct RecordingOp {
  std::vector<int>* sourceRows;
  std::vector<const float*>* targets;
  void operator()(const cv::Mat_<float>& src, cv::Mat_<float>& dst) const {
    EXPECT_EQ(src.rows, 1);
    EXPECT_EQ(src.cols, dst.cols);
    sourceRows->push_back(static_cast<int>(src(0, 0)) / 100);
    targets->push_back(dst[0]);
    for (int j = 0; j < src.cols; ++j) dst(0, j) = src(0, j);
  }
};

struct Recorder {
  std::vector<int> sourceRows;
  std::vector<const float*> targets;
  RecordingOp op{&sourceRows, &targets};
  std::vector<int> take() {
    std::vector<int> rows;
    rows.swap(sourceRows);
    return rows;
  }
};

// Index of the ring row that p lies in, given ring row 0 and the row length.
int ringRowOf(const float* p, const float* ring0, int cols) {
  return static_cast<int>((p - ring0) / cols);
}

template <class Op>
void expectBlockIsSourceBlock(const SlidingBlockWindow<Op>& w, int N, int outRow, int outCol) {
  const cv::Mat_<float>& b = w.block(outRow, outCol);
  ASSERT_EQ(b.rows, N);
  ASSERT_EQ(b.cols, N);
  for (int t = 0; t < N; ++t)
    for (int u = 0; u < N; ++u)
      ASSERT_EQ(b(t, u), 100 * (outRow + t) + outCol + u) << "block " << outRow << "," << outCol;
}

TEST(SlidingBlockWindow, TwoByTwoBlocksFollowTheRing) {
  const int cols = 5;
  cv::Mat_<float> image = numbered(6, cols);
  Recorder rec;
  SlidingBlockWindow<RecordingOp> w(image, rec.op, 2);
  EXPECT_EQ(w.outRows, 5);
  EXPECT_EQ(w.outCols, 4);

  w.advance(0);
  const float* ring0 = &w.block(0, 0)(0, 0);
  EXPECT_EQ(rec.take(), (std::vector<int>{0, 1}));
  EXPECT_EQ(ringRowOf(rec.targets[0], ring0, cols), 0);
  EXPECT_EQ(ringRowOf(rec.targets[1], ring0, cols), 1);
  EXPECT_EQ(ring0[3 * cols + 2], 2.0f) << "ring row 3 mirrors slot 0 (source row 0)";
  expectBlockIsSourceBlock(w, 2, 0, 3);

  w.advance(1);
  EXPECT_EQ(rec.take(), (std::vector<int>{2}));
  EXPECT_EQ(ringRowOf(rec.targets[2], ring0, cols), 2);
  EXPECT_EQ(ringRowOf(&w.block(1, 0)(0, 0), ring0, cols), 1);
  expectBlockIsSourceBlock(w, 2, 1, 0);

  w.advance(2);
  EXPECT_EQ(rec.take(), (std::vector<int>{3}));
  EXPECT_EQ(ringRowOf(rec.targets[3], ring0, cols), 0);
  EXPECT_EQ(ring0[3 * cols + 1], 301.0f) << "mirror refreshed with source row 3";
  EXPECT_EQ(ringRowOf(&w.block(2, 0)(0, 0), ring0, cols), 2) << "ring rows 2 and 3";
  expectBlockIsSourceBlock(w, 2, 2, 2);

  w.advance(3);
  EXPECT_EQ(rec.take(), (std::vector<int>{4}));
  EXPECT_EQ(ringRowOf(rec.targets[4], ring0, cols), 1);
  EXPECT_EQ(ringRowOf(&w.block(3, 0)(0, 0), ring0, cols), 0) << "ring rows 0 and 1";
  expectBlockIsSourceBlock(w, 2, 3, 1);
}

TEST(SlidingBlockWindow, ThreeByThreeBlocksFollowTheRing) {
  const int cols = 4;
  cv::Mat_<float> image = numbered(7, cols);
  Recorder rec;
  SlidingBlockWindow<RecordingOp> w(image, rec.op, 3);
  w.advance(0);
  const float* ring0 = &w.block(0, 0)(0, 0);
  EXPECT_EQ(rec.take(), (std::vector<int>{0, 1, 2}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ringRowOf(rec.targets[k], ring0, cols), k);
  EXPECT_EQ(ring0[4 * cols + 1], 1.0f) << "ring row 4 mirrors source row 0";
  EXPECT_EQ(ring0[5 * cols + 1], 101.0f) << "ring row 5 mirrors source row 1";

  w.advance(1);
  EXPECT_EQ(rec.take(), (std::vector<int>{3}));
  EXPECT_EQ(ringRowOf(rec.targets[3], ring0, cols), 3);

  w.advance(2);
  EXPECT_EQ(rec.take(), (std::vector<int>{4}));
  EXPECT_EQ(ringRowOf(rec.targets[4], ring0, cols), 0);
  EXPECT_EQ(ring0[4 * cols], 400.0f) << "source row 4 in slot 0 and ring row 4";
  EXPECT_EQ(ringRowOf(&w.block(2, 0)(0, 0), ring0, cols), 2) << "ring rows 2, 3, 4";
  expectBlockIsSourceBlock(w, 3, 2, 1);
}

TEST(SlidingBlockWindow, FullPassTransformsEveryRowOnceAndEveryBlockMatches) {
  for (int N : {1, 2, 3, 4, 7}) {
    for (int extraRows : {0, 1, 5, 13}) {
      const int rows = N + extraRows, cols = N + 3;
      cv::Mat_<float> image = numbered(rows, cols);
      Recorder rec;
      SlidingBlockWindow<RecordingOp> w(image, rec.op, N);
      ASSERT_EQ(w.outRows, rows - N + 1);
      for (int i = 0; i < w.outRows; ++i) {
        w.advance(i);
        for (int j = 0; j < w.outCols; ++j) expectBlockIsSourceBlock(w, N, i, j);
      }
      std::vector<int> expected(rows);
      for (int r = 0; r < rows; ++r) expected[r] = r;
      EXPECT_EQ(rec.take(), expected) << "N=" << N << " rows=" << rows;
    }
  }
}

TEST(SlidingBlockWindow, SkipsAndRepeatsTransformOnlyWhatIsNew) {
  cv::Mat_<float> image = numbered(20, 6);
  struct Case {
    std::vector<int> calls;
    std::vector<int> transformedByLast;
  };
  const Case cases[] = {
      {{0, 10}, {10, 11, 12}}, {{0, 2}, {3, 4}},   {{0, 0}, {}}, {{4, 4}, {}},
      {{3}, {3, 4, 5}},        {{0, 1, 2, 2}, {}},
  };
  for (const Case& k : cases) {
    Recorder rec;
    SlidingBlockWindow<RecordingOp> w(image, rec.op, 3);
    for (size_t n = 0; n + 1 < k.calls.size(); ++n) w.advance(k.calls[n]);
    rec.take();
    w.advance(k.calls.back());
    EXPECT_EQ(rec.take(), k.transformedByLast) << "last call " << k.calls.back();
    for (int j = 0; j < w.outCols; ++j) expectBlockIsSourceBlock(w, 3, k.calls.back(), j);
  }
}

TEST(SlidingBlockWindow, LowerRowStartsAfreshAndOutOfRangeIsRefused) {
  cv::Mat_<float> image = numbered(12, 5);
  Recorder rec;
  SlidingBlockWindow<RecordingOp> w(image, rec.op, 3);
  w.advance(6);
  rec.take();
  w.advance(2);
  EXPECT_EQ(rec.take(), (std::vector<int>{2, 3, 4}));
  for (int j = 0; j < w.outCols; ++j) expectBlockIsSourceBlock(w, 3, 2, j);
  w.advance(3);
  EXPECT_EQ(rec.take(), (std::vector<int>{5}));
  expectBlockIsSourceBlock(w, 3, 3, 2);

  for (int bad : {-1, w.outRows, w.outRows + 100, std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::max()}) {
    EXPECT_THROW(w.advance(bad), std::out_of_range) << bad;
  }
  EXPECT_TRUE(rec.take().empty());
  expectBlockIsSourceBlock(w, 3, 3, 0);
  w.advance(4);
  EXPECT_EQ(rec.take(), (std::vector<int>{6})) << "a refused call leaves the window as it was";
}

TEST(SlidingBlockWindow, ExactlyNRowsGiveOneOutputRow) {
  cv::Mat_<float> image = numbered(4, 9);
  Recorder rec;
  SlidingBlockWindow<RecordingOp> w(image, rec.op, 4);
  EXPECT_EQ(w.outRows, 1);
  w.advance(0);
  EXPECT_EQ(rec.take(), (std::vector<int>{0, 1, 2, 3}));
  for (int j = 0; j < w.outCols; ++j) expectBlockIsSourceBlock(w, 4, 0, j);
}

TEST(ElementOps, LogAndSquareFollowSinglePrecisionSpecialValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  cv::Mat_<float> row = (cv::Mat_<float>(1, 7) << 0.0f, -0.0f, -1.0f, nan, inf, 2.0f, 1e20f);
  cv::Mat_<float> out(1, 7);
  LogOp()(row, out);
  EXPECT_EQ(out(0, 0), -inf);
  EXPECT_EQ(out(0, 1), -inf);
  EXPECT_TRUE(std::isnan(out(0, 2)));
  EXPECT_TRUE(std::isnan(out(0, 3)));
  EXPECT_EQ(out(0, 4), inf);
  EXPECT_EQ(out(0, 5), logFloat(2.0f));
  SquareOp()(row, out);
  EXPECT_EQ(out(0, 2), 1.0f);
  EXPECT_TRUE(std::isnan(out(0, 3)));
  EXPECT_EQ(out(0, 5), 4.0f);
  EXPECT_EQ(out(0, 6), inf) << "overflow of the square";
}

TEST(ElementOps, LogValuesReachTheBlocksUnchanged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  cv::Mat_<float> image = (cv::Mat_<float>(2, 3) << 0.0f, -1.0f, nan, 1.0f, 1.0f, 1.0f);
  LogOp op;
  SlidingBlockWindow<LogOp> w(image, op, 2);
  w.advance(0);
  EXPECT_EQ(w.block(0, 0)(0, 0), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(w.block(0, 0)(0, 1)));
  EXPECT_TRUE(std::isnan(w.block(0, 1)(0, 1)));
  EXPECT_EQ(w.block(0, 1)(1, 1), 0.0f);
}

}  // namespace
