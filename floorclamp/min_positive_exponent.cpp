#include "floorclamp/min_positive_exponent.h"

#include <cmath>
#include <limits>

#include "engine/log_float.h"

namespace {

// ln 2 rounded to double, as log(2.0) gives it; a constant, so that the
// quotient does not depend on the platform's library.
constexpr double kLn2 = 0.69314718055994530942;

// Accumulators of the double scan, one per position of a chunk: each chunk
// updates them in a loop of fixed length without a carried dependence, which
// GCC vectorises into packed compares and selects (at -O2 as well as -O3).
// The minimum does not depend on the order in which elements are taken.
constexpr int kLanes = 32;

// Doubles at or below 2^-150 round to +0.0 in single precision (2^-150 is
// halfway to the smallest subnormal, which rounds to even); all above it
// round to a positive single. Rounding is monotonic, so the smallest double
// above 2^-150, rounded, is the smallest positive single.
constexpr double kRoundsToZero = 0x1p-150;
constexpr double kInf = std::numeric_limits<double>::infinity();

// m with v taken into it when v rounds to a positive single and lies below
// m. A NaN v fails the first compare; m is never NaN.
inline double takeSmaller(double m, double v) {
  const double candidate = v > kRoundsToZero ? v : kInf;
  return candidate < m ? candidate : m;
}

}  // namespace

float smallestPositive(const cv::Mat_<float>& image) {
  // The smallest of the positive elements is the same whatever the order of
  // the visit (no NaN or zero takes part), so the rows are scanned with a
  // select that the compiler can vectorise.
  float m = std::numeric_limits<float>::infinity();
  for (int r = 0; r < image.rows; ++r) {
    const float* row = image[r];
    for (int c = 0; c < image.cols; ++c) {
      const float v = row[c];
      m = (v > 0.0f && v < m) ? v : m;  // a NaN v fails v > 0
    }
  }
  return m;
}

float smallestPositiveSingle(const double* data, size_t count) {
  double lane[kLanes];
  for (double& m : lane) m = kInf;
  size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    for (int k = 0; k < kLanes; ++k) lane[k] = takeSmaller(lane[k], data[i + k]);
  }
  for (; i < count; ++i) lane[0] = takeSmaller(lane[0], data[i]);
  double m = lane[0];
  for (int k = 1; k < kLanes; ++k) m = lane[k] < m ? lane[k] : m;
  // A smallest value that rounds up to +inf in single precision is no finite
  // reference, as in the float image.
  return static_cast<float>(m);
}

float exponentLog(float m) {
  return logFloat(m);
}

std::optional<int> binaryExponentOf(float m) {
  if (std::isinf(m)) return std::nullopt;
  const double q = static_cast<double>(exponentLog(m)) / kLn2;
  return static_cast<int>(floor(q));
}

std::optional<int> minPositiveExponent(const cv::Mat_<float>& image) {
  return binaryExponentOf(smallestPositive(image));
}
