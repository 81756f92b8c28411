#include "bridge/layout_copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <vector>

#include <gtest/gtest.h>

#include "bridge/layout_kernels.h"

namespace {

// Every shape around the band width, and images whose rows are not adjacent
// in memory (a view into a wider image), in both directions.
TEST(LayoutCopy, ColumnMajorRoundTripForEveryShape) {
  for (int rows = 1; rows <= 19; rows += 3) {
    for (int cols : {1, 2, 7, 8, 9, 15, 16, 17, 33}) {
      std::vector<double> data(size_t(rows) * cols);
      for (size_t k = 0; k < data.size(); ++k) data[k] = 0.5 + static_cast<double>(k);
      cv::Mat_<float> wide(rows, cols + 5, -1.0f);
      cv::Mat_<float> image = wide(cv::Range::all(), cv::Range(2, 2 + cols));
      layout::columnMajorToImage(data.data(), image, [](double v) { return float(v); });
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
          ASSERT_EQ(image(r, c), float(data[size_t(c) * rows + r])) << rows << "x" << cols;
      EXPECT_EQ(wide(0, 0), -1.0f) << "nothing written outside the view";
      EXPECT_EQ(wide(rows - 1, cols + 4), -1.0f);

      std::vector<double> back(data.size(), -7.0);
      layout::imageToColumnMajor(image, back.data(), [](float v) { return double(v); });
      EXPECT_EQ(back, data) << rows << "x" << cols;
    }
  }
}

}  // namespace

namespace {

// Every variant's conversions against the banded copies, bit for bit, over
// shapes around the tile sizes and values that exercise the rounding rules;
// and the chosen variant through the image functions.
TEST(LayoutKernels, EveryVariantEqualsTheBandedCopies) {
  const double specials[] = {0.1,
                             1.0 + std::ldexp(1.0, -24),
                             1e39,
                             -1e39,
                             -0.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             1e-320,
                             3e-39,
                             -7.25};
  for (int rows : {1, 7, 8, 9, 15, 16, 17, 33}) {
    for (int cols : {1, 8, 15, 16, 17, 31, 32, 33, 40}) {
      std::vector<double> data(size_t(rows) * cols);
      for (size_t k = 0; k < data.size(); ++k)
        data[k] = k % 3 == 0 ? specials[k % 10] : 0.37 * static_cast<double>(k) - 5.0;
      cv::Mat_<float> expected(rows, cols), got(rows, cols + 3);
      cv::Mat_<float> gotView = got(cv::Range::all(), cv::Range(1, 1 + cols));
      layout::columnMajorToImage(data.data(), expected, [](double v) { return float(v); });
      doublesToImage(data.data(), gotView);
      for (int r = 0; r < rows; ++r)
        ASSERT_EQ(std::memcmp(expected[r], gotView[r], cols * sizeof(float)), 0)
            << rows << "x" << cols << " row " << r;
      for (const LayoutKernels& k : runnableLayoutKernels()) {
        got = -3.0f;
        k.doublesToImage(data.data(), static_cast<size_t>(rows), rows, cols, gotView[0],
                         gotView.step1());
        for (int r = 0; r < rows; ++r)
          ASSERT_EQ(std::memcmp(expected[r], gotView[r], cols * sizeof(float)), 0)
              << k.name << " " << rows << "x" << cols << " row " << r;
        EXPECT_EQ(got(0, 0), -3.0f) << k.name << ": written outside the view";
        // Some of the rows, from the third on, of columns `rows` apart.
        if (rows > 2) {
          cv::Mat_<float> some(rows - 1, cols, -3.0f);
          k.doublesToImage(data.data() + 2, static_cast<size_t>(rows), rows - 2, cols, some[0],
                           some.step1());
          for (int r = 0; r + 2 < rows; ++r)
            ASSERT_EQ(std::memcmp(expected[r + 2], some[r], cols * sizeof(float)), 0)
                << k.name << " rows 2.. of " << rows << "x" << cols << " row " << r;
          EXPECT_EQ(some(rows - 2, 0), -3.0f) << k.name << ": written past the rows asked for";
        }
      }

      std::vector<double> want(data.size()), back(data.size(), 99.0);
      layout::imageToColumnMajor(expected, want.data(), [](float v) { return double(v); });
      imageToDoubles(gotView, back.data());
      ASSERT_EQ(std::memcmp(want.data(), back.data(), want.size() * sizeof(double)), 0)
          << rows << "x" << cols;
      for (const LayoutKernels& k : runnableLayoutKernels()) {
        std::fill(back.begin(), back.end(), 99.0);
        k.imageToDoubles(expected[0], expected.step1(), rows, cols, back.data());
        ASSERT_EQ(std::memcmp(want.data(), back.data(), want.size() * sizeof(double)), 0)
            << k.name << " " << rows << "x" << cols;
      }

      cv::Mat_<uchar> mask(rows, cols + 2);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols + 2; ++c) mask(r, c) = static_cast<uchar>(r * 31 + c * 7);
      const cv::Mat_<uchar> maskView = mask(cv::Range::all(), cv::Range(2, 2 + cols));
      std::vector<uint8_t> wantBytes(data.size()), gotBytes(data.size(), 0xEE);
      layout::imageToColumnMajor(maskView, wantBytes.data(), [](uchar v) { return v; });
      maskToBytes(maskView, gotBytes.data());
      ASSERT_EQ(wantBytes, gotBytes) << "mask " << rows << "x" << cols;
      for (const LayoutKernels& k : runnableLayoutKernels()) {
        std::fill(gotBytes.begin(), gotBytes.end(), 0xEE);
        k.maskToBytes(maskView[0], maskView.step1(), rows, cols, gotBytes.data());
        ASSERT_EQ(wantBytes, gotBytes) << k.name << " mask " << rows << "x" << cols;
      }
    }
  }
}

}  // namespace
