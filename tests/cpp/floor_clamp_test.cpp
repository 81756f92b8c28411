#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

cv::Mat_<float> imageWithMinimum(float m) {
  return (cv::Mat_<float>(2, 3) << 0.0f, m, kInf, -3.0f, kNaN, std::nextafter(m, kInf));
}

TEST(FloorClamp, WorkedValues) {
  struct Case {
    float m;
    int e0, e;
    float floor;
  };
  const Case cases[] = {
      {std::ldexp(1.0f, -149), -150, -150, 0.0f},
      {std::nextafter(std::ldexp(1.0f, -51), 0.0f), -51, -51, std::ldexp(1.0f, -51)},
      {1e-8f, -27, -27, std::ldexp(1.0f, -27)},
      {std::ldexp(1.0f, -24), -25, -25, std::ldexp(1.0f, -25)},
      {1e-7f, -24, -24, std::ldexp(1.0f, -24)},
      {1e-6f, -20, -22, std::ldexp(1.0f, -22)},
      {0.25f, -3, -5, 0.03125f},
      {0.5f, -2, -4, 0.0625f},
      {1.0f, 0, -2, 0.25f},
      {2.0f, 1, -1, 0.5f},
      {3.0f, 1, -1, 0.5f},
      {100.0f, 6, 4, 16.0f},
  };
  for (const Case& k : cases) {
    const cv::Mat_<float> image = imageWithMinimum(k.m);
    const std::optional<int> e0 = minPositiveExponent(image);
    ASSERT_TRUE(e0.has_value()) << k.m;
    EXPECT_EQ(*e0, k.e0) << k.m;
    EXPECT_EQ(clampExponent(*e0), k.e) << k.m;
    EXPECT_EQ(bits(floorValue(k.e)), bits(k.floor)) << k.m;
  }
}

TEST(FloorClamp, ExponentRuleAndPowersOfTwo) {
  EXPECT_EQ(clampExponent(-22), -24);
  EXPECT_EQ(clampExponent(-23), -24);
  EXPECT_EQ(clampExponent(-24), -24);
  EXPECT_EQ(clampExponent(-25), -25);
  EXPECT_EQ(clampExponent(128), 126);
  for (int e = -149; e <= 127; ++e) EXPECT_EQ(floorValue(e), std::ldexp(1.0f, e)) << e;
  EXPECT_EQ(bits(floorValue(-150)), bits(0.0f)) << "halfway to the smallest subnormal: +0";
}

TEST(FloorClamp, NaNIsNeverTheReference) {
  // NaN first, in the middle, or everywhere but one element.
  const cv::Mat_<float> first = (cv::Mat_<float>(2, 3) << kNaN, 4.0f, 0.0f, 2.0f, kNaN, -1.0f);
  EXPECT_EQ(smallestPositive(first), 2.0f);
  EXPECT_EQ(minPositiveExponent(first), 1);
  const cv::Mat_<float> zeroFirst = (cv::Mat_<float>(1, 4) << -0.0f, kNaN, 0.5f, 0.75f);
  EXPECT_EQ(smallestPositive(zeroFirst), 0.5f);
}

TEST(FloorClamp, NoFinitePositiveElementGivesNoExponent) {
  const cv::Mat_<float> cases[] = {
      (cv::Mat_<float>(1, 3) << 0.0f, -1.0f, -kInf),
      (cv::Mat_<float>(1, 3) << kNaN, kNaN, kNaN),
      (cv::Mat_<float>(1, 3) << kInf, 0.0f, kNaN),
      (cv::Mat_<float>(1, 2) << -0.0f, -0.0f),
  };
  for (const cv::Mat_<float>& image : cases) EXPECT_FALSE(minPositiveExponent(image).has_value());
}

TEST(FloorClamp, RaiseToFloorKeepsEqualLargerAndNaN) {
  cv::Mat_<float> image =
      (cv::Mat_<float>(2, 4) << 0.25f, 0.0f, -0.0f, -kInf, kNaN, kInf, 0.1f, 0.3f);
  raiseToFloor(image, 0.25f);
  const float expected[] = {0.25f, 0.25f, 0.25f, 0.25f, kNaN, kInf, 0.25f, 0.3f};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(bits(image(k / 4, k % 4)), bits(expected[k])) << k;
  cv::Mat_<float> signedZeros = (cv::Mat_<float>(1, 3) << -0.0f, 0.0f, -5.0f);
  raiseToFloor(signedZeros, 0.0f);
  EXPECT_EQ(bits(signedZeros(0, 0)), bits(-0.0f)) << "-0 is not below +0";
  EXPECT_EQ(bits(signedZeros(0, 2)), bits(0.0f));
}

}  // namespace
