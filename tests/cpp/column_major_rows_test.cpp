// Rows of a column-major double array converted a band at a time: every row
// as the whole-array conversion gives it, whatever the order of the
// requests, and classifications over them equal to those over the image.
#include "bridge/column_major_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/column_major_mask.h"
#include "bridge/layout_kernels.h"
#include "classifier/classify_homogeneity.h"

namespace {

std::vector<double> columnMajor(int rows, int cols, unsigned seed) {
  std::vector<double> data(static_cast<size_t>(rows) * cols);
  std::mt19937 rng(seed);
  std::exponential_distribution<double> intensity(1.0);
  for (double& v : data) v = std::sqrt(intensity(rng)) * (rng() % 7 == 0 ? 3.0 : 1.0);
  return data;
}

TEST(ColumnMajorRows, EveryRowInAnyOrderIsTheConvertedRow) {
  const int B = ColumnMajorRows::kBandRows;
  for (int rows : {1, 2, B - 1, B, B + 1, 3 * B + 5}) {
    // 2056 columns: band rows padded to whole cache lines.
    for (int cols : {1, 9, 40, 2056}) {
      const std::vector<double> data = columnMajor(rows, cols, rows * 100 + cols);
      cv::Mat_<float> image(rows, cols);
      doublesToImage(data.data(), image);
      ColumnMajorRows source(data.data(), rows, cols);
      // Forward, then back to the start, then every third row backwards,
      // then the last row and the first.
      std::vector<int> order;
      for (int r = 0; r < rows; ++r) order.push_back(r);
      for (int r = 0; r < rows; ++r) order.push_back(r);
      for (int r = rows - 1; r >= 0; r -= 3) order.push_back(r);
      order.push_back(rows - 1);
      order.push_back(0);
      for (int r : order)
        ASSERT_EQ(std::memcmp(source.row(r), image[r], sizeof(float) * cols), 0)
            << rows << "x" << cols << " row " << r;
    }
  }
}

// Arrays from every 8 bytes past a cache line (a host's large arrays start
// 16 bytes into one), of rows that are and are not a multiple of 8: the
// bands end on the lines of the first column, hold 25 to 32 rows (the
// rest at the end) and cover the array; every row, forward and backward,
// is the converted row.
TEST(ColumnMajorRows, BandsEndOnTheArraysLinesAndEveryRowIsConverted) {
  const int B = ColumnMajorRows::kBandRows;
  for (size_t offset = 0; offset < 64; offset += 8) {
    for (int rows : {B + 1, 2 * B + 7, 104}) {
      const int cols = 40;
      const std::vector<double> values = columnMajor(rows, cols, unsigned(offset + rows));
      std::vector<double> storage(values.size() + 16);
      const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
      double* data = storage.data() + ((64 - base % 64) % 64 + offset) / sizeof(double);
      std::copy(values.begin(), values.end(), data);
      cv::Mat_<float> image(rows, cols);
      doublesToImage(data, image);
      const std::string where =
          std::to_string(rows) + " rows, " + std::to_string(offset) + " bytes past a line";
      for (int r = 0; r < rows;) {
        const int count = ColumnMajorRows::bandRowsFrom(data, rows, r);
        ASSERT_GE(count, r + B <= rows ? B - 7 : rows - r) << where << ", band from " << r;
        ASSERT_LE(count, std::min(B, rows - r)) << where << ", band from " << r;
        if (r + count < rows) {
          EXPECT_EQ(reinterpret_cast<uintptr_t>(data + r + count) % 64, 0u)
              << where << ", band from " << r;
        }
        r += count;
      }
      ColumnMajorRows source(data, rows, cols);
      for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < rows; ++k) {
          const int r = pass == 0 ? k : rows - 1 - k;
          ASSERT_EQ(std::memcmp(source.row(r), image[r], sizeof(float) * cols), 0)
              << where << ", row " << r;
        }
    }
  }
}

TEST(ColumnMajorRows, ClassificationsOverTheRowsEqualThoseOverTheImage) {
  const int B = ColumnMajorRows::kBandRows;
  // Blocks smaller and larger than a band, images of one band and of many.
  struct Case {
    int rows, cols, N;
  };
  for (const Case& c : {Case{B, 50, 3}, Case{3 * B + 7, 70, 7}, Case{2 * B + 3, 45, B + 9},
                        Case{B + 1, B + 1, B + 1}}) {
    const std::vector<double> data = columnMajor(c.rows, c.cols, c.N);
    cv::Mat_<float> image(c.rows, c.cols);
    doublesToImage(data.data(), image);
    cv::Mat_<uchar> want(c.rows, c.cols), gotPlain(c.rows, c.cols);
    classifyHomogeneity(image, want, c.N, 0.3f, 0, 1);
    ColumnMajorRows again(data.data(), c.rows, c.cols);
    MaskRows plainRows(gotPlain);
    classifyHomogeneityPlain(again, plainRows, c.N, 0.3f, 0, 1);
    EXPECT_EQ(cv::countNonZero(gotPlain != want), 0) << c.rows << "x" << c.cols << " N=" << c.N;
    // As the gateway runs it: the rows from the host's layout, the mask
    // into the host's layout.
    std::vector<uint8_t> wantBytes(data.size()), gotBytes(data.size(), 0xEE);
    maskToBytes(want, wantBytes.data());
    ColumnMajorRows rows(data.data(), c.rows, c.cols);
    ColumnMajorMask mask(gotBytes.data(), c.rows, c.cols);
    classifyHomogeneity(rows, mask, c.N, 0.3f, 0, 1);
    EXPECT_EQ(wantBytes, gotBytes) << c.rows << "x" << c.cols << " N=" << c.N;
  }
}

}  // namespace
