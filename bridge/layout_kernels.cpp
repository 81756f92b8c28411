#include "bridge/layout_kernels.h"

#include <cstddef>
#include <cstdint>

#include "bridge/cpu_features.h"
#include "bridge/layout_copy.h"
#include "bridge/layout_kernels_isa.h"

namespace {

float narrowToFloat(double v) {
  return static_cast<float>(v);
}
double widenToDouble(float v) {
  return static_cast<double>(v);
}

}  // namespace

void doublesToImage(const double* data, cv::Mat_<float>& image) {
#if defined(VORAL_LAYOUT_WIDE_X86)
  if (cpuHasAvx2()) {
    doublesToImageAvx2(data, image.rows, image.cols, image[0], image.step1());
    return;
  }
#endif
  layout::columnMajorToImage(data, image, narrowToFloat);
}

void imageToDoubles(const cv::Mat_<float>& image, double* data) {
#if defined(VORAL_LAYOUT_WIDE_X86)
  if (cpuHasAvx2()) {
    imageToDoublesAvx2(image[0], image.step1(), image.rows, image.cols, data);
    return;
  }
#endif
  layout::imageToColumnMajor(image, data, widenToDouble);
}

void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data) {
#if defined(VORAL_LAYOUT_X86_64)
  maskToBytesSse2(mask[0], mask.step1(), mask.rows, mask.cols, data);
#elif defined(VORAL_LAYOUT_NEON)
  maskToBytesNeon(mask[0], mask.step1(), mask.rows, mask.cols, data);
#else
  layout::imageToColumnMajor(mask, data, [](uchar v) { return v; });
#endif
}
