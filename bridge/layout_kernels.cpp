#include "bridge/layout_kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bridge/layout_copy.h"

namespace {

float narrowToFloat(double v) {
  return static_cast<float>(v);
}
double widenToDouble(float v) {
  return static_cast<double>(v);
}

}  // namespace

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

namespace {

typedef float v8f __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));
typedef float v8fU __attribute__((vector_size(32), aligned(4), may_alias));
typedef double v8dU __attribute__((vector_size(64), aligned(8), may_alias));

#define LAYOUT_INLINE inline __attribute__((always_inline))

// Transposes the 8-by-8 tile held as v[0..7] (v[k][i] = element (i, k)).
LAYOUT_INLINE void transpose8(v8f v[8]) {
  v8f t[8], u[8];
  for (int k = 0; k < 8; k += 2) {
    t[k] = __builtin_shufflevector(v[k], v[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    t[k + 1] = __builtin_shufflevector(v[k], v[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int k = 0; k < 8; k += 4) {
    u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    u[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    u[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (int k = 0; k < 4; ++k) {
    v[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    v[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// Tiles of 8 rows by 16 columns: each column gives one full cache line of
// doubles and each row receives one full line of floats, so no line is
// fetched twice despite the power-of-two strides of large matrices.
constexpr int kTileCols = 16;

LAYOUT_INLINE void doublesToImageKernel(const double* data, cv::Mat_<float>& image) {
  const int rows = image.rows, cols = image.cols;
  const size_t M = static_cast<size_t>(rows);
  const int fullRows = rows - rows % 8, fullCols = cols - cols % kTileCols;
  for (int c0 = 0; c0 < fullCols; c0 += kTileCols) {
    const double* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      for (int h = 0; h < kTileCols; h += 8) {
        v8f v[8];
        for (int k = 0; k < 8; ++k)
          v[k] =
              __builtin_convertvector(*reinterpret_cast<const v8dU*>(band + (h + k) * M + r0), v8f);
        transpose8(v);
        for (int t = 0; t < 8; ++t) *reinterpret_cast<v8fU*>(image[r0 + t] + c0 + h) = v[t];
      }
    }
    for (int r = fullRows; r < rows; ++r)
      for (int k = 0; k < kTileCols; ++k) image[r][c0 + k] = narrowToFloat(band[k * M + r]);
  }
  for (int c = fullCols; c < cols; ++c) {
    const double* column = data + static_cast<size_t>(c) * M;
    for (int r = 0; r < rows; ++r) image[r][c] = narrowToFloat(column[r]);
  }
}

LAYOUT_INLINE void imageToDoublesKernel(const cv::Mat_<float>& image, double* data) {
  const int rows = image.rows, cols = image.cols;
  const size_t M = static_cast<size_t>(rows);
  const int fullRows = rows - rows % 8, fullCols = cols - cols % kTileCols;
  for (int c0 = 0; c0 < fullCols; c0 += kTileCols) {
    double* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      for (int h = 0; h < kTileCols; h += 8) {
        v8f v[8];
        for (int t = 0; t < 8; ++t) v[t] = *reinterpret_cast<const v8fU*>(image[r0 + t] + c0 + h);
        transpose8(v);
        for (int k = 0; k < 8; ++k)
          *reinterpret_cast<v8dU*>(band + (h + k) * M + r0) = __builtin_convertvector(v[k], v8d);
      }
    }
    for (int r = fullRows; r < rows; ++r)
      for (int k = 0; k < kTileCols; ++k) band[k * M + r] = widenToDouble(image[r][c0 + k]);
  }
  for (int c = fullCols; c < cols; ++c) {
    double* column = data + static_cast<size_t>(c) * M;
    for (int r = 0; r < rows; ++r) column[r] = widenToDouble(image[r][c]);
  }
}

typedef uint8_t v64b __attribute__((vector_size(64)));

// Transposes an 8-by-8 tile of bytes: element 8 i + k becomes 8 k + i.
LAYOUT_INLINE v64b transposeBytes(v64b v) {
  return __builtin_shufflevector(v, v, 0, 8, 16, 24, 32, 40, 48, 56, 1, 9, 17, 25, 33, 41, 49, 57,
                                 2, 10, 18, 26, 34, 42, 50, 58, 3, 11, 19, 27, 35, 43, 51, 59, 4,
                                 12, 20, 28, 36, 44, 52, 60, 5, 13, 21, 29, 37, 45, 53, 61, 6, 14,
                                 22, 30, 38, 46, 54, 62, 7, 15, 23, 31, 39, 47, 55, 63);
}

LAYOUT_INLINE void maskToBytesKernel(const cv::Mat_<uchar>& mask, uint8_t* data) {
  const int rows = mask.rows, cols = mask.cols;
  const size_t M = static_cast<size_t>(rows);
  const int fullRows = rows - rows % 8, fullCols = cols - cols % 8;
  for (int c0 = 0; c0 < fullCols; c0 += 8) {
    uint8_t* band = data + static_cast<size_t>(c0) * M;
    for (int r0 = 0; r0 < fullRows; r0 += 8) {
      v64b v;
      for (int t = 0; t < 8; ++t)
        std::memcpy(reinterpret_cast<uint8_t*>(&v) + 8 * t, mask[r0 + t] + c0, 8);
      v = transposeBytes(v);
      for (int k = 0; k < 8; ++k)
        std::memcpy(band + k * M + r0, reinterpret_cast<uint8_t*>(&v) + 8 * k, 8);
    }
    for (int r = fullRows; r < rows; ++r)
      for (int k = 0; k < 8; ++k) band[k * M + r] = mask[r][c0 + k];
  }
  for (int c = fullCols; c < cols; ++c) {
    uint8_t* column = data + static_cast<size_t>(c) * M;
    for (int r = 0; r < rows; ++r) column[r] = mask[r][c];
  }
}

__attribute__((target("avx2"))) void maskToBytesAvx2(const cv::Mat_<uchar>& mask, uint8_t* data) {
  maskToBytesKernel(mask, data);
}

__attribute__((target("avx2"))) void doublesToImageAvx2(const double* data,
                                                        cv::Mat_<float>& image) {
  doublesToImageKernel(data, image);
}
__attribute__((target("avx2"))) void imageToDoublesAvx2(const cv::Mat_<float>& image,
                                                        double* data) {
  imageToDoublesKernel(image, data);
}

bool haveAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace

void doublesToImage(const double* data, cv::Mat_<float>& image) {
  if (haveAvx2()) {
    doublesToImageAvx2(data, image);
  } else {
    layout::columnMajorToImage(data, image, narrowToFloat);
  }
}

void imageToDoubles(const cv::Mat_<float>& image, double* data) {
  if (haveAvx2()) {
    imageToDoublesAvx2(image, data);
  } else {
    layout::imageToColumnMajor(image, data, widenToDouble);
  }
}

void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data) {
  if (haveAvx2()) {
    maskToBytesAvx2(mask, data);
  } else {
    layout::imageToColumnMajor(mask, data, [](uchar v) { return v; });
  }
}

#else

void doublesToImage(const double* data, cv::Mat_<float>& image) {
  layout::columnMajorToImage(data, image, narrowToFloat);
}

void imageToDoubles(const cv::Mat_<float>& image, double* data) {
  layout::imageToColumnMajor(image, data, widenToDouble);
}

void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data) {
  layout::imageToColumnMajor(mask, data, [](uchar v) { return v; });
}

#endif
