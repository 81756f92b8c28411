#include "bridge/layout_copy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/layout_kernels.h"
#include "guarded_buffer.h"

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
  for (int rows : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33}) {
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
        k.maskToBytes(maskView[0], maskView.step1(), rows, cols, gotBytes.data(), size_t(rows));
        ASSERT_EQ(wantBytes, gotBytes) << k.name << " mask " << rows << "x" << cols;
      }
    }
  }
}

}  // namespace

namespace {

// A buffer whose first element sits `offset` bytes past a 64-byte boundary.
template <class T>
struct Placed {
  Placed(size_t count, size_t offset, T fill) : storage(count * sizeof(T) + 128) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
    data = reinterpret_cast<T*>(storage.data() + ((64 - base % 64) % 64 + offset));
    std::fill(data, data + count, fill);
  }
  std::vector<unsigned char> storage;
  T* data;
};

struct Shape {
  int rows, cols, step;  // step >= cols, the stride of the image and mask rows
  size_t offset;         // of the image, the mask and the output from a cache line
};

// Every variant against the banded copies on raw buffers for one shape,
// with the padding of each row checked untouched.
void expectVariantsMatchBanded(const Shape& s) {
  const size_t n = size_t(s.rows) * s.cols, span = size_t(s.rows) * s.step;
  const std::string where = std::to_string(s.rows) + "x" + std::to_string(s.cols) + " step " +
                            std::to_string(s.step) + " offset " + std::to_string(s.offset);
  std::vector<double> data(n);
  for (size_t k = 0; k < n; ++k) data[k] = 0.37 * static_cast<double>(k % 9973) - 5.0 + 1e-9 * k;
  Placed<float> want(span, s.offset, -2.0f), got(span, s.offset, -2.0f);
  layout::doublesToImageBanded(data.data(), size_t(s.rows), s.rows, s.cols, want.data, s.step);
  Placed<uint8_t> mask(span, s.offset, 0);
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.step; ++c) mask.data[size_t(r) * s.step + c] = uint8_t(r * 31 + c * 7);
  std::vector<uint8_t> wantBytes(n);
  layout::maskToBytesBanded(mask.data, s.step, s.rows, s.cols, wantBytes.data(), size_t(s.rows));
  std::vector<double> wantBack(n);
  layout::imageToDoublesBanded(want.data, s.step, s.rows, s.cols, wantBack.data());

  for (const LayoutKernels& k : runnableLayoutKernels()) {
    std::fill(got.data, got.data + span, -2.0f);
    k.doublesToImage(data.data(), size_t(s.rows), s.rows, s.cols, got.data, s.step);
    EXPECT_EQ(std::memcmp(want.data, got.data, span * sizeof(float)), 0)
        << k.name << " doublesToImage " << where;

    Placed<uint8_t> bytes(n, s.offset, 0xEE);
    k.maskToBytes(mask.data, s.step, s.rows, s.cols, bytes.data, size_t(s.rows));
    EXPECT_EQ(std::memcmp(wantBytes.data(), bytes.data, n), 0)
        << k.name << " maskToBytes " << where;

    // Twice the offset for the doubles, which keeps them aligned to theirs.
    Placed<double> back(n, 2 * s.offset, 99.0);
    k.imageToDoubles(want.data, s.step, s.rows, s.cols, back.data);
    EXPECT_EQ(std::memcmp(wantBack.data(), back.data, n * sizeof(double)), 0)
        << k.name << " imageToDoubles " << where;
  }
}

// Shapes around the wide mask blocks (64 rows by 32 or 64 columns) and the
// float tiles (8 rows by 16 columns), single rows and columns, rows wider
// than the image, and the crowded strides: image rows of a multiple of 128
// floats and at least 512 KiB, streamed where they start on cache lines;
// mask rows or output columns of a multiple of 512 bytes, whose blocks go
// in staggered groups, with fewer or more block rows than a group has
// blocks and a last group cut short.
TEST(LayoutKernels, EveryVariantEqualsTheBandedCopiesAroundTheWideTiles) {
  const Shape shapes[] = {
      {63, 64, 64, 0},       {64, 64, 64, 0},      {65, 65, 67, 0},      {127, 31, 31, 0},
      {128, 32, 40, 16},     {129, 33, 33, 0},     {64, 96, 100, 8},     {191, 129, 130, 0},
      {1, 200, 200, 0},      {200, 1, 1, 0},       {1, 1, 1, 0},         {72, 1000, 1024, 4},
      {513, 256, 256, 0},    {515, 1000, 1024, 0}, {512, 2053, 2053, 0}, {512, 2053, 2053, 16},
      {1024, 1030, 1030, 0}, {1536, 700, 704, 0},  {130, 700, 1024, 0},  {200, 1100, 1536, 8},
      {640, 330, 512, 0},
  };
  for (const Shape& s : shapes) expectVariantsMatchBanded(s);
}

// Bands of rows of a tall array, as the classifier converts them, at the
// crowded stride of 2048 columns and beside it: each band against the same
// rows of the banded copy of the whole array.
TEST(LayoutKernels, EveryVariantConvertsBandsOfRowsAtCrowdedStrides) {
  const int ld = 200;
  for (int cols : {2048, 2056}) {
    std::vector<double> data(size_t(ld) * cols);
    for (size_t k = 0; k < data.size(); ++k) data[k] = 1e-3 * static_cast<double>(k % 65521) - 7.0;
    Placed<float> whole(size_t(ld) * cols, 0, 0.0f);
    layout::doublesToImageBanded(data.data(), ld, ld, cols, whole.data, cols);
    for (const LayoutKernels& k : runnableLayoutKernels()) {
      for (int r0 : {0, 32, 167}) {
        const int rows = std::min(32, ld - r0);
        Placed<float> band(size_t(rows) * cols, 0, -2.0f);
        k.doublesToImage(data.data() + r0, ld, rows, cols, band.data, cols);
        EXPECT_EQ(std::memcmp(whole.data + size_t(r0) * cols, band.data,
                              size_t(rows) * cols * sizeof(float)),
                  0)
            << k.name << " rows " << r0 << ".." << r0 + rows << " of " << ld << "x" << cols;
      }
    }
  }
}

// Every band of an array, band after band as the classifier asks for them,
// against the same rows of the banded copy of the whole array: columns
// 2048 and 2056 rows apart (16 KiB, one set of the L1 cache) and others,
// starting 16, 8, 48 or 0 bytes past a cache line (a host's malloc'd arrays
// start 16 bytes into one) or ending at a page that may not be touched;
// groups of 16 columns, a half group and single columns left over, fewer
// columns than the strips prefetch ahead; bands of the classifier's 32
// rows, of fewer than a tile's 8 and of heights between, the last band cut
// short; rows of the band at a stride that is no whole number of lines,
// whose padding stays untouched.
TEST(LayoutKernels, EveryVariantConvertsEveryBandOfTheArray) {
  struct Case {
    int ld, cols;
    int offset;  // bytes from a cache line; -1: the array ends at a guard page
  };
  const Case cases[] = {{2048, 40, 16}, {2048, 33, 0}, {2056, 41, 16}, {2056, 24, 8}, {2046, 3, -1},
                        {77, 10, -1},   {200, 17, -1}, {100, 5, 48},   {64, 16, 16},  {45, 12, 16}};
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::infinity(),
                             1e39,
                             -0.0,
                             1e-320,
                             3e-39,
                             1.0 + std::ldexp(1.0, -24)};
  for (const Case& c : cases) {
    const size_t n = size_t(c.ld) * c.cols;
    Placed<double> placed(n, c.offset >= 0 ? size_t(c.offset) : 0, 0.0);
    GuardedBuffer<double> guarded(c.offset < 0 ? n : 0);
    double* data = c.offset >= 0 ? placed.data : guarded.data();
    for (size_t k = 0; k < n; ++k)
      data[k] = k % 5 == 0 ? specials[k / 5 % 7] : 0.37 * static_cast<double>(k) - 5.0;
    Placed<float> whole(n, 0, 0.0f);
    layout::doublesToImageBanded(data, c.ld, c.ld, c.cols, whole.data, c.cols);
    const int step = c.cols + 5;
    for (const LayoutKernels& k : runnableLayoutKernels()) {
      for (int height : {32, 31, 9, 8, 5}) {
        Placed<float> band(size_t(height) * step, 0, -2.0f);
        for (int r0 = 0; r0 < c.ld; r0 += height) {
          const int rows = std::min(height, c.ld - r0);
          std::fill(band.data, band.data + size_t(height) * step, -2.0f);
          k.doublesToImage(data + r0, c.ld, rows, c.cols, band.data, step);
          const std::string where = std::string(k.name) + " rows " + std::to_string(r0) + ".." +
                                    std::to_string(r0 + rows) + " of " + std::to_string(c.ld) +
                                    "x" + std::to_string(c.cols) + " offset " +
                                    std::to_string(c.offset);
          for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(std::memcmp(whole.data + size_t(r0 + r) * c.cols,
                                  band.data + size_t(r) * step, c.cols * sizeof(float)),
                      0)
                << where << ", row " << r;
            for (int p = c.cols; p < step; ++p)
              ASSERT_EQ(band.data[size_t(r) * step + p], -2.0f) << where << ": row padding";
          }
          for (size_t e = size_t(rows) * step; e < size_t(height) * step; ++e)
            ASSERT_EQ(band.data[e], -2.0f) << where << ": written past the rows asked for";
        }
      }
    }
  }
}

// Bands of mask rows written into the columns of a taller column-major
// array, as the gateway writes the mask: at column strides of 2048 rows
// (crowded) and beside it, bands on and off the output's cache lines, of the
// wide blocks' height and around it; every byte outside the band's rows
// stays untouched.
TEST(LayoutKernels, EveryVariantWritesBandsOfMaskRowsIntoTheirColumns) {
  struct Band {
    int r0, rows;
  };
  const Band bands[] = {{0, 64}, {64, 64}, {48, 64}, {1984, 64}, {7, 130}, {100, 17}, {2000, 1}};
  const int cols = 200;
  for (size_t ld : {size_t(2048), size_t(2056)}) {
    for (size_t offset : {size_t(0), size_t(16)}) {
      for (const Band& b : bands) {
        cv::Mat_<uchar> mask(b.rows, cols + 3);
        for (int r = 0; r < b.rows; ++r)
          for (int c = 0; c < cols + 3; ++c) mask(r, c) = uint8_t(r * 13 + c * 5 + 1);
        const cv::Mat_<uchar> view = mask(cv::Range::all(), cv::Range(0, cols));
        std::vector<uint8_t> want(ld * cols, 0xEE);
        layout::maskToBytesBanded(view[0], view.step1(), b.rows, cols, want.data() + b.r0, ld);
        for (size_t c = 0; c < size_t(cols); ++c)
          for (size_t r = 0; r < ld; ++r) {
            const bool inBand = r >= size_t(b.r0) && r < size_t(b.r0 + b.rows);
            ASSERT_EQ(want[c * ld + r], inBand ? view(int(r) - b.r0, int(c)) : 0xEE);
          }
        for (const LayoutKernels& k : runnableLayoutKernels()) {
          Placed<uint8_t> got(ld * cols, offset, 0xEE);
          k.maskToBytes(view[0], view.step1(), b.rows, cols, got.data + b.r0, ld);
          EXPECT_EQ(std::memcmp(want.data(), got.data, want.size()), 0)
              << k.name << " rows " << b.r0 << ".." << b.r0 + b.rows << " ld " << ld << " offset "
              << offset;
        }
      }
    }
  }
}

}  // namespace
