#include "bridge/layout_kernels.h"

#include "bridge/layout_copy.h"

namespace {

void doublesToImagePlain(const double* data, int rows, int cols, float* image, size_t step) {
  cv::Mat_<float> view(rows, cols, image, step * sizeof(float));
  layout::columnMajorToImage(data, view, [](double v) { return static_cast<float>(v); });
}

void imageToDoublesPlain(const float* image, size_t step, int rows, int cols, double* data) {
  const cv::Mat_<float> view(rows, cols, const_cast<float*>(image), step * sizeof(float));
  layout::imageToColumnMajor(view, data, [](float v) { return static_cast<double>(v); });
}

void maskToBytesPlain(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data) {
  const cv::Mat_<uchar> view(rows, cols, const_cast<uint8_t*>(mask), step);
  layout::imageToColumnMajor(view, data, [](uchar v) { return v; });
}

const LayoutKernels& best() {
  static const LayoutKernels kernels = runnableLayoutKernels().front();
  return kernels;
}

}  // namespace

std::vector<LayoutKernels> runnableLayoutKernels() {
  return simd::runnableVariants(
      LayoutKernels{"plain", doublesToImagePlain, imageToDoublesPlain, maskToBytesPlain});
}

void doublesToImage(const double* data, cv::Mat_<float>& image) {
  if (image.empty()) return;
  best().doublesToImage(data, image.rows, image.cols, image[0], image.step1());
}

void imageToDoubles(const cv::Mat_<float>& image, double* data) {
  if (image.empty()) return;
  best().imageToDoubles(image[0], image.step1(), image.rows, image.cols, data);
}

void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data) {
  if (mask.empty()) return;
  best().maskToBytes(mask[0], mask.step1(), mask.rows, mask.cols, data);
}
