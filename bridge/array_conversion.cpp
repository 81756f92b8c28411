#include "bridge/array_conversion.h"

#include "bridge/layout_kernels.h"

#include <cstdint>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <limits>

namespace {

constexpr size_t kMaxSide = static_cast<size_t>(std::numeric_limits<int>::max());

// Releases a by-value header on every way out of a conversion.
template <class T>
struct ReleaseOnExit {
  cv::Mat_<T>& header;
  ~ReleaseOnExit() { header.release(); }
};

// Asks the kernel to back a large, freshly allocated image with huge pages:
// far fewer page faults when it is first written. Only advice; where it is
// not available nothing changes.
void adviseHugePages(const cv::Mat& image) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kHuge = size_t(2) << 20;
  const size_t bytes = image.step[0] * static_cast<size_t>(image.rows);
  if (bytes < 4 * kHuge) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(image.data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(image.data) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)image;
#endif
}

}  // namespace

MatrixSize checkedDoubleMatrix(const mxArray* array) {
  const size_t M = mxGetM(array);
  const size_t N = mxGetN(array);
  if (!mxIsDouble(array)) mexErrMsgTxt("The array must be double");
  if (mxIsSparse(array)) mexErrMsgTxt("The array must be full, not sparse");
  if (mxIsComplex(array)) mexErrMsgTxt("The array must be real, not complex");
  if (M > kMaxSide || N > kMaxSide) {
    mexErrMsgTxt("The array must have fewer than 2^31 rows and columns");
  }
  return {M, N};
}

void floatImageFromArray(const mxArray* array, cv::Mat_<float>& image) {
  const MatrixSize size = checkedDoubleMatrix(array);
  const int rows = static_cast<int>(size.rows);
  const int cols = static_cast<int>(size.cols);
  image.create(rows, cols);
  if (image.empty()) return;
  adviseHugePages(image);
  doublesToImage(mxGetPr(array), image);
}

mxArray* newUninitDoubleArray(size_t rows, size_t cols) {
  return mxCreateUninitNumericMatrix(rows, cols, mxDOUBLE_CLASS, mxREAL);
}

mxArray* newUninitSingleArray(size_t rows, size_t cols) {
  return mxCreateUninitNumericMatrix(rows, cols, mxSINGLE_CLASS, mxREAL);
}

mxArray* newUninitLogicalArray(size_t rows, size_t cols) {
  // MATLAB's logical arrays have no uninitialised creation call, but a
  // logical array's data may be replaced (mxSetData, for the nonnumeric
  // classes) by memory from the host's allocator, which mxMalloc leaves
  // uninitialised.
  mxArray* array = mxCreateLogicalMatrix(0, 0);
  void* data = mxMalloc(rows * cols);
  mxFree(mxGetData(array));
  mxSetData(array, data);
  mxSetM(array, rows);
  mxSetN(array, cols);
  return array;
}

mxArray* doubleArrayFromImage(cv::Mat_<float> image) {
  ReleaseOnExit<float> guard{image};
  mxArray* array =
      newUninitDoubleArray(static_cast<size_t>(image.rows), static_cast<size_t>(image.cols));
  imageToDoubles(image, mxGetPr(array));
  return array;
}
