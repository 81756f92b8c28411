#include "floorclamp/floor_rule.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "floorclamp/double_lanes.h"
#include "floorclamp/min_positive_exponent.h"

namespace {

inline double raisedSingle(double value, float floor) {
  const float v = static_cast<float>(value);
  return static_cast<double>(floor > v ? floor : v);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNoFloor = -std::numeric_limits<float>::infinity();

// The floor that the smallest positive double m (+inf for none) gives:
// kNoFloor when m rounds to +inf in single precision.
float floorOfSmallest(double m) {
  const std::optional<int> e0 = binaryExponentOf(static_cast<float>(m));
  return e0 ? floorValue(clampExponent(*e0)) : kNoFloor;
}

#if VORAL_DOUBLE_LANES
using B = DoubleLanes;
static_assert(kLiftSubBlock % (4 * B::size) == 0, "a sub-block is whole steps of four batches");

// raiseSinglesToFloor's step on one batch, which also takes the batch's
// positive lanes into the lane minima m and the others into notPositive.
VORAL_LANES_INLINE void liftBatch(const double* in, double* out, const B& raised, B& m,
                                  B::batch_bool_type& notPositive) {
  const B v = roundedToSingle(B::load_unaligned(in));
  raisedTo(raised, v).store_unaligned(out);
  m = positiveMinimum(m, v, notPositive);
}
#endif

// One chunk (n <= kLiftChunk): out = double(max(floor, float(in))), and
// bit b of *marks set when an element of sub-block b may lie below floor;
// returns the smallest positive float(in) of the chunk, widened (+inf for
// none). The vector steps mark a sub-block that holds an element which is
// not positive, or NaN, and every sub-block when a positive element lies
// below floor (only next to the floor's rounding edge); the plain steps
// mark exactly the sub-blocks with an element below floor. More marks only
// cost time: a marked sub-block is written again from in.
double liftChunk(const double* in, size_t n, float floor, double* out, uint64_t* marks) {
  uint64_t marked = 0;
  double smallest = kInf;
  size_t i = 0;
  size_t block = 0;
#if VORAL_DOUBLE_LANES
  {
    const B raised(static_cast<double>(floor));
    // Four chains of minima, so that a step does not wait on one.
    B m0(kInf), m1(kInf), m2(kInf), m3(kInf);
    for (; i + kLiftSubBlock <= n; i += kLiftSubBlock, ++block) {
      B::batch_bool_type notPositive(false);
      for (size_t j = i; j < i + kLiftSubBlock; j += 4 * B::size) {
        liftBatch(in + j, out + j, raised, m0, notPositive);
        liftBatch(in + j + B::size, out + j + B::size, raised, m1, notPositive);
        liftBatch(in + j + 2 * B::size, out + j + 2 * B::size, raised, m2, notPositive);
        liftBatch(in + j + 3 * B::size, out + j + 3 * B::size, raised, m3, notPositive);
      }
      if (xsimd::any(notPositive)) marked |= uint64_t{1} << block;
    }
    double lanes[4 * B::size];
    m0.store_unaligned(lanes);
    m1.store_unaligned(lanes + B::size);
    m2.store_unaligned(lanes + 2 * B::size);
    m3.store_unaligned(lanes + 3 * B::size);
    for (double v : lanes) smallest = v < smallest ? v : smallest;
    if (static_cast<double>(floor) > smallest) marked = ~uint64_t{0};
  }
#endif
  for (; i < n; i += kLiftSubBlock, ++block) {
    const size_t end = std::min(n, i + kLiftSubBlock);
    bool below = false;
    for (size_t k = i; k < end; ++k) {
      const double x = in[k];
      const float v = static_cast<float>(x);
      below = below || floor > v;
      out[k] = static_cast<double>(floor > v ? floor : v);
      const double candidate = v > 0.0f ? static_cast<double>(v) : kInf;
      smallest = candidate < smallest ? candidate : smallest;
    }
    if (below) marked |= uint64_t{1} << block;
  }
  *marks = marked;
  return smallest;
}

}  // namespace

int clampExponent(int e0) {
  return std::max(e0 - 2, std::min(e0, -24));
}

float floorValue(int e) {
  double result = 1.0;
  double base = 2.0;
  for (unsigned bits = static_cast<unsigned>(std::abs(e)); bits != 0; bits >>= 1) {
    if (bits & 1u) result *= base;
    base *= base;
  }
  if (e < 0) result = 1.0 / result;
  return static_cast<float>(result);
}

void raiseToFloor(cv::Mat_<float>& image, float floor) {
  for (int r = 0; r < image.rows; ++r) {
    float* row = image[r];
    for (int c = 0; c < image.cols; ++c) {
      row[c] = floor > row[c] ? floor : row[c];
    }
  }
}

void raiseSinglesToFloor(const double* in, size_t count, float floor, double* out) {
  size_t i = 0;
#if VORAL_DOUBLE_LANES
  // In double precision throughout: widening is exact and keeps the order,
  // so floor > float(v) exactly when double(floor) > double(float(v)), and
  // the select gives the bits of double(floor) or of double(float(v)).
  using B = DoubleLanes;
  const B raised(static_cast<double>(floor));
  // Four batches a step, then one at a time: the loop's own overhead is
  // spread over more elements.
  for (; i + 4 * B::size <= count; i += 4 * B::size) {
    const B v0 = roundedToSingle(B::load_unaligned(in + i));
    const B v1 = roundedToSingle(B::load_unaligned(in + i + B::size));
    const B v2 = roundedToSingle(B::load_unaligned(in + i + 2 * B::size));
    const B v3 = roundedToSingle(B::load_unaligned(in + i + 3 * B::size));
    xsimd::select(raised > v0, raised, v0).store_unaligned(out + i);
    xsimd::select(raised > v1, raised, v1).store_unaligned(out + i + B::size);
    xsimd::select(raised > v2, raised, v2).store_unaligned(out + i + 2 * B::size);
    xsimd::select(raised > v3, raised, v3).store_unaligned(out + i + 3 * B::size);
  }
  for (; i + B::size <= count; i += B::size) {
    const B v = roundedToSingle(B::load_unaligned(in + i));
    xsimd::select(raised > v, raised, v).store_unaligned(out + i);
  }
#endif
  for (; i < count; ++i) out[i] = raisedSingle(in[i], floor);
}

namespace {

// A new output's pages are mapped by the first write to each. Taking those
// faults a group at a time, one write a page ahead of the chunks that fill
// the group, measured faster than taking each in the middle of the pass
// (liftfloor/one_pass_new_pages against liftfloor/memcpy_new_pages in
// voral_bench). The stride is the smallest page size of the supported
// systems; on larger pages some writes find their page mapped already. The
// writes are volatile so that no compiler drops them as overwritten later.
constexpr size_t kTouchStride = 4096 / sizeof(double);

void touchPages(double* out, size_t count) {
  volatile double* const page = out;
  for (size_t i = 0; i < count; i += kTouchStride) page[i] = 0.0;
}

}  // namespace

// Ordinary stores throughout: non-temporal stores of the chunks (from 4 MiB
// of output up) measured no better, from Octave (whose output pages are new)
// within 1 % of these, and no faster on an output already mapped.
void liftSinglesToFloor(const double* in, size_t count, double* out) {
  const size_t chunks = (count + kLiftChunk - 1) / kLiftChunk;
  std::vector<uint64_t> marks(chunks);
  double smallest = kInf;
  float floor = kNoFloor;
  // Chunks [0, stale) were written with a floor other than the current one.
  size_t stale = 0;
  for (size_t c = 0; c < chunks; ++c) {
    const size_t start = c * kLiftChunk;
    const size_t n = std::min(kLiftChunk, count - start);
    if (start % kLiftTouchGroup == 0)
      touchPages(out + start, std::min(kLiftTouchGroup, count - start));
    const double chunkSmallest = liftChunk(in + start, n, floor, out + start, &marks[c]);
    if (chunkSmallest < smallest) {
      smallest = chunkSmallest;
      const float lower = floorOfSmallest(smallest);
      // The floor only falls as the smallest value does; where it changes,
      // the chunk, still in the cache, is written again with the new one.
      if (lower != floor) {
        floor = lower;
        liftChunk(in + start, n, floor, out + start, &marks[c]);
        stale = c;
      }
    }
    // Without a floor yet, nothing was raised, but any element that is not
    // NaN or +inf may lie below the floor to come.
    if (floor == kNoFloor) marks[c] = ~uint64_t{0};
  }
  // Each element of an earlier chunk holds max(F', float(x)) for a floor F'
  // above the final one (or float(x), before the first), which is final
  // unless float(x) < F': then its sub-block is marked.
  for (size_t c = 0; c < stale; ++c) {
    const uint64_t marked = marks[c];
    for (size_t b = 0; b < 64;) {
      if (!((marked >> b) & 1u)) {
        ++b;
        continue;
      }
      size_t e = b + 1;
      while (e < 64 && ((marked >> e) & 1u)) ++e;
      const size_t from = c * kLiftChunk + b * kLiftSubBlock;
      const size_t to = std::min(count, c * kLiftChunk + e * kLiftSubBlock);
      if (from < to) raiseSinglesToFloor(in + from, to - from, floor, out + from);
      b = e;
    }
  }
}
