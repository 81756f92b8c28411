/*
 * Forwards each conversion to one kernel table, picked on first use and kept from then on. The
 * wrappers break a matrix into a raw pointer, a size and a step, and return early when it is
 * empty, as it then has no row 0 to point at.
 */
#include "bridge/layout_kernels.h"

#include "bridge/layout_copy.h"

namespace {

const LayoutKernels& best() {
  static const LayoutKernels kernels = runnableLayoutKernels().front();
  return kernels;
}

}  // namespace

std::vector<LayoutKernels> runnableLayoutKernels() {
  return simd::runnableVariants(LayoutKernels{"plain", layout::doublesToImageBanded,
                                              layout::imageToDoublesBanded,
                                              layout::maskToBytesBanded});
}

void doublesToImage(const double* data, cv::Mat_<float>& image) {
  if (image.empty()) return;
  // step1() counts elements, not bytes, as the kernels index image[r * step + c].
  best().doublesToImage(data, static_cast<size_t>(image.rows), image.rows, image.cols, image[0],
                        image.step1());
}

void doublesToRows(const double* data, size_t ld, cv::Mat_<float>& rows) {
  if (rows.empty()) return;
  best().doublesToImage(data, ld, rows.rows, rows.cols, rows[0], rows.step1());
}

void imageToDoubles(const cv::Mat_<float>& image, double* data) {
  if (image.empty()) return;
  best().imageToDoubles(image[0], image.step1(), image.rows, image.cols, data);
}

void maskToBytes(const cv::Mat_<uchar>& mask, uint8_t* data) {
  if (mask.empty()) return;
  best().maskToBytes(mask[0], mask.step1(), mask.rows, mask.cols, data,
                     static_cast<size_t>(mask.rows));
}

void maskRowsToBytes(const cv::Mat_<uchar>& rows, uint8_t* data, size_t ld) {
  if (rows.empty()) return;
  // ld is the row count of the whole array, not of the band: with ld = 100 and 64 rows, column 1
  // starts at data + 100.
  best().maskToBytes(rows[0], rows.step1(), rows.rows, rows.cols, data, ld);
}
