#include "floorclamp/min_positive_exponent.h"

#include <cmath>
#include <limits>

#include "engine/ln2.h"
#include "engine/log_float.h"
#include "floorclamp/double_lanes.h"

namespace {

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

#if VORAL_DOUBLE_LANES
using B = DoubleLanes;

// Eight batches a step, each with its own chain of minima, so that the loop
// is bound neither by the latency of one chain nor by its own overhead
// (written out: GCC does not unroll an inner loop at -O2). Eight minima and
// the two constants fit in SSE2's sixteen registers.
constexpr size_t kStep = 8 * B::size;

// Each lane's minimum taken with the candidate of v: v itself where it
// rounds to a positive single, +inf for every other value, NaN included.
VORAL_LANES_INLINE B takeSmaller(const B& m, const B& v) {
  return xsimd::min(m, xsimd::select(v > B(kRoundsToZero), v, B(kInf)));
}

// The minimum of the scalar takeSmaller over data[0, *done), *done being
// count rounded down to whole steps (count >= kStep). No NaN and no zero
// takes part in a minimum, so the order in which lanes and chains are
// combined does not change the result.
VORAL_LANES_INLINE double vectorScan(const double* data, size_t count, size_t* done) {
  B m0(kInf), m1(kInf), m2(kInf), m3(kInf), m4(kInf), m5(kInf), m6(kInf), m7(kInf);
  size_t i = 0;
  for (; i + kStep <= count; i += kStep) {
    m0 = takeSmaller(m0, B::load_unaligned(data + i));
    m1 = takeSmaller(m1, B::load_unaligned(data + i + B::size));
    m2 = takeSmaller(m2, B::load_unaligned(data + i + 2 * B::size));
    m3 = takeSmaller(m3, B::load_unaligned(data + i + 3 * B::size));
    m4 = takeSmaller(m4, B::load_unaligned(data + i + 4 * B::size));
    m5 = takeSmaller(m5, B::load_unaligned(data + i + 5 * B::size));
    m6 = takeSmaller(m6, B::load_unaligned(data + i + 6 * B::size));
    m7 = takeSmaller(m7, B::load_unaligned(data + i + 7 * B::size));
  }
  const B m = xsimd::min(xsimd::min(xsimd::min(m0, m1), xsimd::min(m2, m3)),
                         xsimd::min(xsimd::min(m4, m5), xsimd::min(m6, m7)));
  double lanes[B::size];
  m.store_unaligned(lanes);
  double smallest = kInf;
  for (double v : lanes) smallest = v < smallest ? v : smallest;
  *done = i;
  return smallest;
}
#endif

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
  double m = kInf;
  size_t i = 0;
#if VORAL_DOUBLE_LANES
  if (count >= kStep) m = vectorScan(data, count, &i);
#endif
  for (; i < count; ++i) m = takeSmaller(m, data[i]);
  // A smallest value that rounds up to +inf in single precision is no finite
  // reference, as in the float image.
  return static_cast<float>(m);
}

float exponentLog(float m) {
  return logFloat(m);
}

std::optional<int> binaryExponentOf(float m) {
  if (std::isinf(m)) return std::nullopt;
  const double q = static_cast<double>(exponentLog(m)) /
                   ln2::kDouble;  // a constant: not the platform's log(2.0)
  return static_cast<int>(floor(q));
}

std::optional<int> minPositiveExponent(const cv::Mat_<float>& image) {
  return binaryExponentOf(smallestPositive(image));
}
