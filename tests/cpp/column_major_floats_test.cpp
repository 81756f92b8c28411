// Float rows written into a column-major array a band at a time: the array
// ends as the whole result's transpose, for arrays that start anywhere on a
// cache line (a float at a time) and heights around the band's, bands that
// follow the lines of the first column, and nothing outside the array
// touched.
#include "bridge/column_major_floats.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ColumnMajorFloats, RowsWrittenInOrderEndAsTheTranspose) {
  const int B = ColumnMajorFloats::kBandRows;
  constexpr size_t kGuard = 16;  // floats
  const float kUntouched = -7.5f;
  for (int rows : {1, 2, B - 1, B, B + 1, 3 * B + 5, 70}) {
    for (int cols : {1, 9, 63, 64, 65, 130}) {
      std::vector<float> want(size_t(rows) * cols);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) want[size_t(c) * rows + r] = float(r * 1000 + c) + 0.5f;
      for (size_t offset : {size_t(0), size_t(1), size_t(4), size_t(15)}) {
        std::vector<float> storage(want.size() + 2 * kGuard + 16, kUntouched);
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data() + kGuard);
        float* data = storage.data() + kGuard + (64 - base % 64) % 64 / sizeof(float) + offset;
        ColumnMajorFloats sink(data, rows, cols);
        for (int r = 0; r < rows; ++r) {
          float* row = sink.row(r);
          for (int c = 0; c < cols; ++c) row[c] = float(r * 1000 + c) + 0.5f;
          // A band after the first starts on a line of the first column.
          const int band = ColumnMajorFloats::bandRowsFrom(data, rows, r);
          ASSERT_GE(band, 1);
          ASSERT_LE(band, B);
        }
        sink.finish();
        EXPECT_EQ(std::memcmp(data, want.data(), want.size() * sizeof(float)), 0)
            << rows << "x" << cols << " offset " << offset;
        for (float* p = storage.data(); p < data; ++p) ASSERT_EQ(*p, kUntouched) << "before";
        for (float* p = data + want.size(); p < storage.data() + storage.size(); ++p)
          ASSERT_EQ(*p, kUntouched) << "after";
      }
    }
  }
}

// A band ends where the next row starts a line of the first column.
TEST(ColumnMajorFloats, BandsEndOnLinesOfTheFirstColumn) {
  alignas(64) static float data[200];
  for (int start = 0; start < 16; ++start)
    for (int r = 0; r < 60; ++r) {
      const int band = ColumnMajorFloats::bandRowsFrom(data + start, 100, r);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(data + start + r + band) % 64, 0u)
          << "start " << start << " row " << r;
    }
  EXPECT_EQ(ColumnMajorFloats::bandRowsFrom(data, 20, 16), 4);  // the rest of the array
}

}  // namespace
