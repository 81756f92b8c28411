// Mask rows written into a column-major byte array a band at a time: the
// array ends as the whole mask's transpose, for arrays that start anywhere
// on a cache line and heights around the band's, and nothing outside it is
// touched.
#include "bridge/column_major_mask.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/layout_kernels.h"

namespace {

TEST(ColumnMajorMask, RowsWrittenInOrderEndAsTheMasksTranspose) {
  const int B = ColumnMajorMask::kBandRows;
  constexpr size_t kGuard = 64;
  for (int rows : {1, 2, B - 1, B, B + 1, 3 * B + 5}) {
    for (int cols : {1, 9, 70}) {
      cv::Mat_<uchar> mask(rows, cols);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) mask(r, c) = uint8_t(r * 37 + c * 11 + 3);
      std::vector<uint8_t> want(size_t(rows) * cols);
      maskToBytes(mask, want.data());
      for (size_t offset : {size_t(0), size_t(1), size_t(16), size_t(63)}) {
        // The array placed `offset` bytes past a cache line, between guards.
        std::vector<uint8_t> storage(want.size() + 2 * kGuard + 64, 0xEE);
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data()) + kGuard;
        uint8_t* data = storage.data() + kGuard + (64 - base % 64) % 64 + offset;
        ColumnMajorMask sink(data, rows, cols);
        for (int r = 0; r < rows; ++r) {
          uchar* row = sink.row(r);
          for (int c = 0; c < cols; ++c) row[c] = mask(r, c);
        }
        sink.finish();
        const std::vector<uint8_t> got(data, data + want.size());
        EXPECT_EQ(got, want) << rows << "x" << cols << " offset " << offset;
        for (uint8_t* p = storage.data(); p < data; ++p) ASSERT_EQ(*p, 0xEE) << "before";
        for (uint8_t* p = data + want.size(); p < storage.data() + storage.size(); ++p)
          ASSERT_EQ(*p, 0xEE) << "after";
      }
    }
  }
}

}  // namespace
