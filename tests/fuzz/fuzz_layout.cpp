// Fuzzes the layout copies with shapes and values from the input: a
// column-major array into a view of a wider image and back must give the same
// bits, and nothing outside the view may be written.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/layout_copy.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int rows = 1 + in.byte() % 64;
  const int cols = 1 + in.byte() % 64;
  const int pad = in.byte() % 9;
  std::vector<float> column(size_t(rows) * cols);
  for (float& v : column) v = in.value<float>();

  const float canary = -12345.0f;
  cv::Mat_<float> wide(rows, cols + 2 * pad, canary);
  cv::Mat_<float> view = wide(cv::Range::all(), cv::Range(pad, pad + cols));
  layout::columnMajorToImage(column.data(), view, [](float v) { return v; });
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < pad; ++c)
      FUZZ_CHECK(wide(r, c) == canary && wide(r, pad + cols + c) == canary);
    for (int c = 0; c < cols; ++c)
      FUZZ_CHECK(std::memcmp(&view(r, c), &column[size_t(c) * rows + r], sizeof(float)) == 0);
  }
  std::vector<double> back(column.size());
  layout::imageToColumnMajor(view, back.data(), [](float v) { return static_cast<double>(v); });
  for (size_t k = 0; k < back.size(); ++k) {
    const float narrowed = static_cast<float>(back[k]);
    FUZZ_CHECK(std::memcmp(&narrowed, &column[k], sizeof(float)) == 0 || column[k] != column[k]);
  }
  return 0;
}
