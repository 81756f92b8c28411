#include "classifier/classify_homogeneity.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "classify_reference.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

cv::Mat_<uchar> classify(const cv::Mat_<float>& image, int N, float threshold) {
  cv::Mat_<uchar> mask(image.rows, image.cols, uchar(77));
  classifyHomogeneity(image, mask, N, threshold, 0, 1);
  return mask;
}

bool sameBytes(const cv::Mat_<uchar>& a, const cv::Mat_<uchar>& b) {
  return a.size() == b.size() && cv::countNonZero(a != b) == 0;
}

TEST(ClassifyHomogeneity, MatchesThePlainReferenceOnRandomImages) {
  std::mt19937 rng(20261218);
  int mixed = 0, cases = 0;
  for (int N = 2; N <= 9; ++N) {
    for (int size : {N, N + 1, 17, 40, 100}) {
      const int rows = size, cols = std::max(N, size - 3 + (size % 5));
      for (double specialRate : {0.0, 0.01, 0.1}) {
        const cv::Mat_<float> image = reference::speckle(rows, cols, rng, specialRate);
        const float median = reference::medianThreshold(image, N);
        for (float threshold : {median, median * 0.5f, 0.0f, -kInf, kInf, kNaN}) {
          const cv::Mat_<uchar> expected = reference::classify(image, N, threshold);
          const cv::Mat_<uchar> got = classify(image, N, threshold);
          ASSERT_TRUE(sameBytes(got, expected))
              << "N=" << N << " " << rows << "x" << cols << " rate=" << specialRate
              << " threshold=" << threshold;
          const int ones = cv::countNonZero(got);
          if (ones > 0 && ones < got.rows * got.cols) ++mixed;
          ++cases;
        }
      }
    }
  }
  EXPECT_GT(mixed, cases / 3) << "the thresholds must give mixed decisions";
}

TEST(ClassifyHomogeneity, TwoByTwoDecidesAtTheLowerRightElement) {
  const cv::Mat_<float> image = (cv::Mat_<float>(2, 2) << 1, 1, 1, 4);
  EXPECT_TRUE(sameBytes(classify(image, 2, 0.8f), (cv::Mat_<uchar>(2, 2) << 1, 1, 1, 1)));
  EXPECT_TRUE(sameBytes(classify(image, 2, 0.9f), (cv::Mat_<uchar>(2, 2) << 1, 1, 1, 0)));
}

TEST(ClassifyHomogeneity, FlatImagesAndSpecialThresholds) {
  const cv::Mat_<float> ones(5, 5, 1.0f);
  const cv::Mat_<float> zeros(5, 5, 0.0f);
  cv::Mat_<uchar> inner(5, 5, uchar(1));
  inner(cv::Range(1, 4), cv::Range(1, 4)) = 0;
  const cv::Mat_<uchar> all(5, 5, uchar(1));
  // Equality with the limit counts as reaching it.
  EXPECT_TRUE(sameBytes(classify(ones, 3, 0.0f), all));
  EXPECT_TRUE(sameBytes(classify(ones, 3, 0.001f), inner));
  EXPECT_TRUE(sameBytes(classify(ones, 3, kNaN), inner));
  EXPECT_TRUE(sameBytes(classify(ones, 3, -kInf), all));
  EXPECT_TRUE(sameBytes(classify(ones, 3, kInf), inner));
  for (float t : {-kInf, -1.0f, 0.0f, 5.0f, kInf, kNaN})
    EXPECT_TRUE(sameBytes(classify(zeros, 3, t), inner)) << t;
}

TEST(ClassifyHomogeneity, SingleSpecialValueDecidesEveryBlockThatHoldsIt) {
  struct Case {
    float value;
    float threshold;
    uchar inBlocks;
  };
  const Case cases[] = {
      {0.0f, 0.5f, 1},  {0.0f, kInf, 1},  {0.0f, kNaN, 0},   {-2.0f, -kInf, 0},
      {kNaN, -kInf, 0}, {kInf, -kInf, 0}, {-kInf, -kInf, 0}, {1e30f, 0.5f, 1},
  };
  for (const Case& k : cases) {
    cv::Mat_<float> image(7, 7, 1.0f);
    image(3, 3) = k.value;
    const cv::Mat_<uchar> mask = classify(image, 3, k.threshold);
    for (int r = 1; r <= 5; ++r)
      for (int c = 1; c <= 5; ++c) {
        const bool holds = std::abs(r - 3) <= 1 && std::abs(c - 3) <= 1;
        const uchar expected = holds ? k.inBlocks : (k.threshold <= 0.0f ? 1 : 0);
        EXPECT_EQ(mask(r, c), expected) << k.value << " t=" << k.threshold << " at " << r << c;
      }
  }
}

TEST(ClassifyHomogeneity, BorderWidthsForOddAndEvenN) {
  // Top/left borders are N / 2 wide, bottom/right (N - 1) / 2.
  for (int N = 2; N <= 7; ++N) {
    for (int rows : {N, N + 1, N + 4}) {
      const int cols = rows + 2;
      const cv::Mat_<float> ones(rows, cols, 1.0f);
      const cv::Mat_<uchar> mask = classify(ones, N, 0.5f);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          const bool decided =
              r >= N / 2 && r < rows - (N - 1) / 2 && c >= N / 2 && c < cols - (N - 1) / 2;
          ASSERT_EQ(mask(r, c), decided ? 0 : 1) << "N=" << N << " at " << r << "," << c;
        }
    }
  }
}

TEST(ClassifyHomogeneity, UsesTheGivenByteValues) {
  const cv::Mat_<float> ones(4, 4, 1.0f);
  cv::Mat_<uchar> mask(4, 4);
  classifyHomogeneity(ones, mask, 2, 0.5f, 7, 200);
  EXPECT_EQ(mask(0, 0), 200);
  EXPECT_EQ(mask(1, 1), 7);
  EXPECT_EQ(mask(3, 3), 7) << "N = 2 leaves no bottom or right border";
}

TEST(BlockArea, LargeNDoesNotOverflow) {
  EXPECT_EQ(blockArea(3), 9.0f);
  EXPECT_EQ(blockArea(4096), 16777216.0f);
  EXPECT_EQ(blockArea(46340), static_cast<float>(46340LL * 46340LL));
  EXPECT_EQ(blockArea(46341), static_cast<float>(46341LL * 46341LL));
  EXPECT_GT(blockArea(65536), 4.0e9f);
  EXPECT_EQ(blockArea(2147483647), static_cast<float>(2147483647.0 * 2147483647.0));
}

}  // namespace
