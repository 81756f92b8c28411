// Fuzzes the floor clamp's exponent and clamp against a plain model written
// here: the smallest positive finite element, its exponent through logf,
// the floor 2^e by ldexp, and the ordered comparison.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int rows = 1 + in.byte() % 16;
  const int cols = 1 + in.byte() % 16;
  cv::Mat_<float> image(rows, cols);
  for (float& v : image) v = in.value<float>();

  float m = INFINITY;
  for (float v : image)
    if (v > 0.0f && v < m) m = v;
  cv::Mat_<float> model = image.clone();
  if (std::isfinite(m)) {
    const int e0 = static_cast<int>(std::floor(static_cast<double>(logf(m)) / std::log(2.0)));
    const int e = std::max(e0 - 2, std::min(e0, -24));
    const float floor = static_cast<float>(std::ldexp(1.0, e));
    for (float& v : model)
      if (floor > v) v = floor;
  }

  const std::optional<int> e0 = minPositiveExponent(image);
  FUZZ_CHECK(e0.has_value() == std::isfinite(m));
  if (e0) raiseToFloor(image, floorValue(clampExponent(*e0)));
  FUZZ_CHECK(std::memcmp(image.data, model.data, image.total() * sizeof(float)) == 0);
  return 0;
}
