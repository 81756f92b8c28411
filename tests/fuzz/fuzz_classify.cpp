// Fuzzes the classification: image shape, N, threshold and every value come
// from the input. The mask of every kernel variant, and of the plain path,
// must equal a per-block reference; the sanitizers watch every access.
#include <cstdint>

#include "../cpp/classify_reference.h"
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
  return 0;
}
