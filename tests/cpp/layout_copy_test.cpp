#include "bridge/layout_copy.h"

#include <vector>

#include <gtest/gtest.h>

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
