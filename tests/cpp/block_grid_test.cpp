#include "engine/block_grid.h"

#include <gtest/gtest.h>

#include "numbered_image.h"

namespace {

int refcount(const cv::Mat& m) {
  return m.u ? m.u->refcount : 0;
}

TEST(BlockGrid, FiveBySevenWithStepOneCoversEveryPosition) {
  cv::Mat_<float> image = numbered(5, 7);
  BlockGrid grid(image, 2, 3, 1, 1);
  EXPECT_EQ(grid.gridRows, 4);
  EXPECT_EQ(grid.gridCols, 5);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 5; ++j) {
      const cv::Mat_<float>& b = grid.at(i, j);
      ASSERT_EQ(b.rows, 2);
      ASSERT_EQ(b.cols, 3);
      EXPECT_EQ(b.step[0], image.step[0]);
      EXPECT_EQ(b(0, 0), 100 * i + j);
      EXPECT_EQ(b(1, 2), 100 * (i + 1) + j + 2);
      EXPECT_EQ(&b(0, 0), &image(i, j)) << "views share the buffer";
    }
  }
  // at(3, 4) is entry 19 of the row-major table: the last one.
  EXPECT_EQ(&grid.at(3, 4)(0, 0), &image(3, 4));
  EXPECT_EQ(&grid.at(3, 4)(1, 2), &image(4, 6));
  EXPECT_EQ(&grid.at(3, 0), &grid.at(2, 0) + 5) << "grid row i starts at entry 5 * i";
}

TEST(BlockGrid, LargerStepsLeaveTrailingRowsAndColumnsUncovered) {
  cv::Mat_<float> image = numbered(5, 7);
  struct Case {
    int rowStep, colStep, gridRows, gridCols;
  };
  for (const Case& k : {Case{2, 3, 2, 2}, Case{3, 2, 2, 3}, Case{4, 5, 1, 1}, Case{1, 4, 4, 2}}) {
    BlockGrid grid(image, 2, 3, k.rowStep, k.colStep);
    EXPECT_EQ(grid.gridRows, k.gridRows) << k.rowStep << "," << k.colStep;
    EXPECT_EQ(grid.gridCols, k.gridCols) << k.rowStep << "," << k.colStep;
    for (int i = 0; i < grid.gridRows; ++i)
      for (int j = 0; j < grid.gridCols; ++j)
        EXPECT_EQ(grid.at(i, j)(0, 0), 100 * i * k.rowStep + j * k.colStep);
  }
  // Steps 2 and 3: positions 0, 2 down and 0, 3 across; row 4 and column 6 unused.
  BlockGrid grid(image, 2, 3, 2, 3);
  EXPECT_EQ(grid.at(1, 1)(1, 2), 100 * 3 + 5);
}

TEST(BlockGrid, BlockAsLargeAsTheImageOrLarger) {
  cv::Mat_<float> image = numbered(5, 7);
  {
    BlockGrid whole(image, 5, 7, 1, 1);
    ASSERT_EQ(whole.gridRows, 1);
    ASSERT_EQ(whole.gridCols, 1);
    EXPECT_EQ(whole.at(0, 0).rows, 5);
    EXPECT_EQ(whole.at(0, 0).cols, 7);
    EXPECT_EQ(&whole.at(0, 0)(4, 6), &image(4, 6));
  }
  BlockGrid tooTall(image, 6, 3, 1, 1);
  EXPECT_EQ(tooTall.gridRows, 0);
  EXPECT_EQ(refcount(image), 1);
  BlockGrid tooWide(image, 2, 8, 1, 1);
  EXPECT_EQ(tooWide.gridRows, 4);
  EXPECT_EQ(tooWide.gridCols, 0);
  EXPECT_EQ(refcount(image), 1) << "no views, no references";
}

TEST(BlockGrid, WritesToTheImageShowThroughEveryCoveringView) {
  cv::Mat_<float> image = numbered(5, 7);
  BlockGrid grid(image, 2, 3, 1, 1);
  image(2, 3) = -42.0f;
  int seen = 0;
  for (int i = 0; i < grid.gridRows; ++i) {
    for (int j = 0; j < grid.gridCols; ++j) {
      const int t = 2 - i, u = 3 - j;
      if (t < 0 || t >= 2 || u < 0 || u >= 3) continue;
      EXPECT_EQ(grid.at(i, j)(t, u), -42.0f);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 6) << "a 2x3 block covers an inner element from 6 positions";
}

TEST(BlockGrid, ReferenceCountRisesByTheViewsAndFallsBack) {
  cv::Mat_<float> image = numbered(5, 7);
  ASSERT_EQ(refcount(image), 1);
  {
    BlockGrid grid(image, 2, 3, 1, 1);
    EXPECT_EQ(refcount(image), 1 + 20);
    const cv::Mat_<float>& view = grid.at(1, 1);
    (void)view;
    EXPECT_EQ(refcount(image), 1 + 20) << "lookup takes no reference";
  }
  EXPECT_EQ(refcount(image), 1);
}

TEST(BlockGrid, OverARingOfTwoNRows) {
  for (int N : {1, 2, 3, 5}) {
    cv::Mat_<float> ring = numbered(2 * N, 9);
    BlockGrid grid(ring, N, N, 1, 1);
    EXPECT_EQ(grid.gridRows, N + 1);
    EXPECT_EQ(grid.gridCols, 9 - N + 1);
    for (int g = 0; g <= N; ++g) EXPECT_EQ(&grid.at(g, 0)(N - 1, 0), &ring(g + N - 1, 0));
  }
}

}  // namespace
