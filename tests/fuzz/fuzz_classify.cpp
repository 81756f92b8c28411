// Fuzzes the classification and the block statistic: image shape, N,
// threshold and every value come from the input. The mask of every kernel
// variant, and of the plain path, must equal a per-block reference; the
// statistic of every variant must give the plain path's bits (NaN as NaN),
// and S >= threshold the mask at every block position, the border NaN; the
// sanitizers watch every access.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "../cpp/classify_reference.h"
#include "classifier/block_statistic.h"
#include "classifier/block_statistic_testing.h"
#include "classifier/classify_homogeneity.h"
#include "classifier/classify_homogeneity_testing.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int rows = 1 + in.byte() % 48;
  const int cols = 1 + in.byte() % 80;
  const int N = 2 + in.byte() % 12;
  const float threshold = in.value<float>();
  if (rows < N || cols < N) return 0;
  cv::Mat_<float> image(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) image(r, c) = in.value<float>();

  const cv::Mat_<uchar> expected = reference::classify(image, N, threshold);
  cv::Mat_<uchar> mask(rows, cols);
  classifyHomogeneityPlain(image, mask, N, threshold, 0, 1);
  FUZZ_CHECK(cv::countNonZero(mask != expected) == 0);
  for (const BlockKernels& kernels : runnableBlockKernels()) {
    mask = uchar(7);
    classifyHomogeneityWith(image, mask, N, threshold, 0, 1, kernels);
    FUZZ_CHECK(cv::countNonZero(mask != expected) == 0);
  }

  cv::Mat_<float> S;
  computeBlockStatisticPlain(image, S, N);
  const int h = N / 2;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const bool inside = r >= h && c >= h && r - h + N <= rows && c - h + N <= cols;
      if (inside) {
        FUZZ_CHECK((S(r, c) >= threshold ? 1 : 0) == expected(r, c));
      } else {
        FUZZ_CHECK(std::isnan(S(r, c)));
      }
    }
  for (const BlockKernels& kernels : runnableBlockKernels()) {
    cv::Mat_<float> got;
    computeBlockStatisticWith(image, got, N, kernels);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const bool bothNaN = std::isnan(got(r, c)) && std::isnan(S(r, c));
        FUZZ_CHECK(bothNaN || std::memcmp(&got(r, c), &S(r, c), sizeof(float)) == 0);
      }
  }
  return 0;
}
