// The two-pass floor clamp over the host's doubles (smallestPositiveSingle,
// then raiseSinglesToFloor) against the image path it replaces: conversion
// to a row-major float image, minPositiveExponent, raiseToFloor and
// conversion back, compared bit for bit. Then the one pass that liftfloor
// runs (liftSinglesToFloor) against the two passes, with the smallest
// positive element, the elements below the floor and the floor's changes
// placed at the edges of its chunks, sub-blocks and lanes.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/layout_kernels.h"
#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

double fromBits(uint64_t u) {
  double d;
  std::memcpy(&d, &u, sizeof d);
  return d;
}

// The image path: what liftfloor computed through a float image.
std::vector<double> imagePath(const std::vector<double>& data, int rows, int cols) {
  std::vector<double> out(data.size());
  if (data.empty()) return out;
  cv::Mat_<float> image(rows, cols);
  doublesToImage(data.data(), image);
  const std::optional<int> e0 = minPositiveExponent(image);
  if (e0) raiseToFloor(image, floorValue(clampExponent(*e0)));
  imageToDoubles(image, out.data());
  return out;
}

// The two passes over the doubles, as the gateway runs them.
std::vector<double> twoPasses(const std::vector<double>& data) {
  std::vector<double> out(data.size());
  const std::optional<int> e0 = binaryExponentOf(smallestPositiveSingle(data.data(), data.size()));
  const float floor = e0 ? floorValue(clampExponent(*e0)) : -std::numeric_limits<float>::infinity();
  raiseSinglesToFloor(data.data(), data.size(), floor, out.data());
  return out;
}

// Values at the edges of the conversion to single precision and of the
// comparisons: NaNs with payloads and signs, infinities, signed zeros,
// double subnormals, the halfway point to the smallest float subnormal and
// its neighbours, float subnormals, the rounding boundary to +-inf.
std::vector<double> edgeValues() {
  const double half = std::ldexp(1.0, -150);
  const double toInf = 0x1.ffffffp127;  // halfway between FLT_MAX and 2^128: rounds to inf
  return {
      std::numeric_limits<double>::quiet_NaN(),
      -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::signaling_NaN(),
      fromBits(0x7ff8000000000123ull),
      fromBits(0xfff0000000000001ull),
      kInf,
      -kInf,
      0.0,
      -0.0,
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      DBL_MIN,
      half,
      std::nextafter(half, 0.0),
      std::nextafter(half, 1.0),
      -half,
      std::ldexp(1.0, -149),
      std::ldexp(1.5, -149),
      std::ldexp(1.0, -140),
      std::ldexp(1.0, -126),
      std::nextafter(static_cast<double>(FLT_MIN), 0.0),
      1e-8,
      1e-7,
      std::ldexp(1.0, -24),
      0.1,
      0.5,
      1.0,
      1.0 + std::ldexp(1.0, -24),
      1.0 + 3 * std::ldexp(1.0, -24),
      3.0,
      -3.0,
      1e30,
      static_cast<double>(FLT_MAX),
      std::nextafter(toInf, 0.0),
      toInf,
      -toInf,
      1e39,
      -1e300,
      DBL_MAX,
  };
}

// A value of any sign and a wide range of exponents, sometimes an edge value.
double randomValue(std::mt19937_64& rng, const std::vector<double>& edges) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<size_t> pick(0, edges.size() - 1);
  std::uniform_int_distribution<int> exponent(-160, 140);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  switch (kind(rng)) {
    case 0:
    case 1:
      return edges[pick(rng)];
    case 2:
      return 0.0;
    default:
      return std::ldexp(mantissa(rng), exponent(rng));
  }
}

void expectSameBits(const std::vector<double>& data, int rows, int cols, const char* what) {
  const std::vector<double> expected = imagePath(data, rows, cols);
  const std::vector<double> got = twoPasses(data);
  for (size_t k = 0; k < data.size(); ++k) {
    ASSERT_EQ(bits(got[k]), bits(expected[k]))
        << what << ": " << rows << "x" << cols << ", element " << k << " of input " << data[k]
        << " gave " << got[k] << ", the image path " << expected[k];
  }
}

TEST(FloorClampPasses, SmallestPositiveSingleIsTheImageMinimum) {
  const std::vector<double> edges = edgeValues();
  // Each edge value alone among larger values, then among values that give no reference.
  for (double v : edges) {
    for (double filler : {7.0, -1.0, 0.0, std::nan("")}) {
      std::vector<double> data(37, filler);
      data[29] = v;
      cv::Mat_<float> image(37, 1);
      doublesToImage(data.data(), image);
      const float expected = smallestPositive(image);
      const float got = smallestPositiveSingle(data.data(), data.size());
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
          << "value " << v << " among " << filler << ": " << got << " vs " << expected;
    }
  }
  // The halfway point rounds to +0 and is no reference; just above it is 2^-149.
  const double half = std::ldexp(1.0, -150);
  const double justAbove[] = {3.0, std::nextafter(half, 1.0)};
  EXPECT_EQ(smallestPositiveSingle(justAbove, 2), std::ldexp(1.0f, -149));
  const double halfOnly[] = {half, -1.0};
  EXPECT_TRUE(std::isinf(smallestPositiveSingle(halfOnly, 2)));
}

TEST(FloorClampPasses, EveryLengthAndTailAsTheImagePath) {
  // Lengths across several chunks of both passes, so that every tail length
  // occurs, with the smallest positive element at every position.
  const std::vector<double> edges = edgeValues();
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(0.5, 8.0);
  for (int count = 1; count <= 100; ++count) {
    for (int at = 0; at < count; at += 1 + count / 7) {
      std::vector<double> data(count);
      for (double& v : data) v = (rng() % 3 == 0) ? -u(rng) : u(rng);
      data[at] = 0.0625 * (1 + static_cast<double>(at) / count);  // the reference
      if (count > 1) data[(at + 1) % count] = 0.0;                // raised
      expectSameBits(data, count, 1, "column");
      expectSameBits(data, 1, count, "row");
    }
    std::vector<double> data(count);
    for (double& v : data) v = randomValue(rng, edges);
    expectSameBits(data, count, 1, "random column");
  }
}

TEST(FloorClampPasses, RandomMatricesOfEdgeValuesAsTheImagePath) {
  const std::vector<double> edges = edgeValues();
  std::mt19937_64 rng(29);
  std::uniform_int_distribution<int> side(1, 40);
  for (int trial = 0; trial < 2000; ++trial) {
    const int rows = side(rng), cols = side(rng);
    std::vector<double> data(static_cast<size_t>(rows) * cols);
    for (double& v : data) v = randomValue(rng, edges);
    expectSameBits(data, rows, cols, "random");
  }
}

TEST(FloorClampPasses, NoReferenceLeavesSinglePrecisionValues) {
  // No finite positive single: all <= 0, NaN, +inf, values that round to +0
  // or to +inf. Every element comes back rounded, nothing raised.
  const double half = std::ldexp(1.0, -150);
  const std::vector<std::vector<double>> cases = {
      {0.0, -1.0, -kInf, -0.0},
      {std::nan(""), std::nan(""), -5.0},
      {kInf, 0.0, std::nan(""), -1e300},
      {half, std::numeric_limits<double>::denorm_min(), -0.0, 0.0},
      {1e39, 0x1.ffffffp127, -3.0, DBL_MAX},
  };
  for (const std::vector<double>& data : cases) {
    EXPECT_TRUE(std::isinf(smallestPositiveSingle(data.data(), data.size())));
    const std::vector<double> got = twoPasses(data);
    for (size_t k = 0; k < data.size(); ++k) {
      const double rounded = static_cast<double>(static_cast<float>(data[k]));
      EXPECT_EQ(bits(got[k]), bits(rounded)) << data[k];
    }
    expectSameBits(data, 1, static_cast<int>(data.size()), "no reference");
  }
}

TEST(FloorClampPasses, RaisesOnlyWhatLiesBelowTheFloor) {
  // Floor 0.25: the rounded value decides, -0 and -inf are raised, NaN stays.
  const double in[] = {0.25, std::nextafter(0.25, 0.0), 0.1, -0.0, -kInf, std::nan(""), kInf,
                       0.3,  std::nextafter(0.25, 1.0), -2.0};
  const double expected[] = {
      0.25, 0.25, 0.25, 0.25, 0.25, std::nan(""), kInf, static_cast<double>(0.3f), 0.25, 0.25};
  double out[10];
  raiseSinglesToFloor(in, 10, 0.25f, out);
  for (int k = 0; k < 10; ++k) {
    if (std::isnan(expected[k])) {
      EXPECT_TRUE(std::isnan(out[k])) << k;
    } else {
      EXPECT_EQ(bits(out[k]), bits(expected[k])) << k;
    }
  }
  // A floor of +0 keeps -0 (not below +0) and raises the negatives.
  const double signedZeros[] = {-0.0, -1.0};
  raiseSinglesToFloor(signedZeros, 2, 0.0f, out);
  EXPECT_EQ(bits(out[0]), bits(-0.0));
  EXPECT_EQ(bits(out[1]), bits(0.0));
}

void expectOnePassAsTwo(const std::vector<double>& data, const std::string& what) {
  const std::vector<double> expected = twoPasses(data);
  // A canary after the end: the pass writes count elements and no more.
  std::vector<double> got(data.size() + 1, 12345.0);
  liftSinglesToFloor(data.data(), data.size(), got.data());
  ASSERT_EQ(bits(got[data.size()]), bits(12345.0)) << what << ": written past the end";
  for (size_t k = 0; k < data.size(); ++k) {
    ASSERT_EQ(bits(got[k]), bits(expected[k]))
        << what << ", " << data.size() << " elements, element " << k << " (chunk " << k / kLiftChunk
        << ", sub-block " << (k % kLiftChunk) / kLiftSubBlock << ") of input " << data[k]
        << " gave " << got[k] << ", the two passes " << expected[k];
  }
}

// The smallest positive singles m whose floor lies above m itself: next
// below a power of two, where the single-precision logarithm rounds up to
// the power's exponent and e0 <= -25 takes the floor 2^e0. The elements of
// [m, 2^e0) are positive and yet raised: the only positive ones that are.
std::vector<float> floorsAboveTheirReference() {
  std::vector<float> found;
  for (int k = -149; k <= 0; ++k) {
    float m = std::ldexp(1.0f, k);
    for (int step = 0; step < 128; ++step) {
      m = std::nextafter(m, 0.0f);
      if (!(m > 0.0f)) break;
      if (floorValue(clampExponent(*binaryExponentOf(m))) > m) found.push_back(m);
    }
  }
  return found;
}

// Lengths about the chunk and sub-block edges, for every tail.
std::vector<size_t> edgeLengths() {
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 2 * kLiftSubBlock + 9; ++n) lengths.push_back(n);
  for (size_t base : {kLiftChunk, 2 * kLiftChunk, 3 * kLiftChunk})
    for (size_t d = 0; d <= kLiftSubBlock + 1; ++d) {
      lengths.push_back(base - d);
      lengths.push_back(base + d);
    }
  return lengths;
}

TEST(FloorClampOnePass, EveryLengthWithTheReferenceAtEachEdge) {
  // The smallest positive element first, last, and at each chunk and
  // sub-block edge, after larger positive ones that gave other floors;
  // one non-positive element in each sub-block, at a lane position that
  // moves from sub-block to sub-block, so that the marks decide.
  std::mt19937_64 rng(41);
  std::uniform_real_distribution<double> u(1.0, 4.0);
  for (size_t n : edgeLengths()) {
    std::vector<size_t> places = {0, n - 1, n / 2};
    for (size_t edge = kLiftSubBlock; edge < n;
         edge += (edge < kLiftChunk ? kLiftSubBlock * 7 : kLiftChunk)) {
      places.push_back(edge - 1);
      places.push_back(edge);
    }
    for (size_t at : places) {
      std::vector<double> data(n);
      for (size_t k = 0; k < n; ++k) data[k] = u(rng) * std::ldexp(1.0, -static_cast<int>(k / 97));
      for (size_t b = 0; b * kLiftSubBlock < n; ++b) {
        const size_t k = std::min(n - 1, b * kLiftSubBlock + (b * 5) % kLiftSubBlock);
        data[k] = (b % 3 == 0) ? 0.0 : (b % 3 == 1 ? -1.0 : -kInf);
      }
      data[at] = std::ldexp(1.25, -90);
      expectOnePassAsTwo(data, "reference at " + std::to_string(at));
    }
  }
}

TEST(FloorClampOnePass, TheFloorsSpecialCasesAcrossChunks) {
  // Each row: the smallest positive element, placed in the last chunk after
  // two chunks whose own smallest elements gave higher floors, among zeros
  // of both signs, negatives, -inf, NaN, +inf and values that round to +0.
  const double half = std::ldexp(1.0, -150);
  const double references[] = {
      std::ldexp(1.0, -149),  // floor +0: -0 and +0 stay, negatives become +0
      std::ldexp(1.0, -148),  // e0 <= -25: floor 2^e0
      std::ldexp(1.0, -25),   // e0 = -25 or so, next to the -24 case
      std::ldexp(1.0, -24),   // floor 2^-24
      std::ldexp(1.5, -24),   // e0 = -24
      std::ldexp(1.5, -23),   // e0 = -23: floor 2^-24
      std::ldexp(1.0, -22),   // e0 = -22 or -23: 2^-24 either way
      0.5,                    // e0 one lower next to the power of two
      std::nextafter(0.5, 1.0),
      std::nextafter(0.5, 0.0),
      3.0,
      static_cast<double>(FLT_MAX),
  };
  const double others[] = {0.0, -0.0, -2.0, -kInf, std::nan(""), kInf, half, -half, 1e39};
  for (double m : references) {
    for (size_t n : {2 * kLiftChunk + 7, 3 * kLiftChunk}) {
      std::vector<double> data(n);
      for (size_t k = 0; k < n; ++k) data[k] = others[k % 9];
      data[5] = 1e30;                                           // chunk 0's floor
      data[kLiftChunk + 33] = 4.0 * m > 1e30 ? 1e35 : 4.0 * m;  // chunk 1's, lower
      data[n - 2] = m;
      expectOnePassAsTwo(data, "reference " + std::to_string(m));
    }
  }
}

TEST(FloorClampOnePass, PositiveElementsBelowTheirOwnFloor) {
  // For each smallest positive m whose floor lies above it, the elements of
  // m's binade between m and the floor: in the chunk of m, in chunks before
  // it written with a higher floor, and after it.
  const std::vector<float> edges = floorsAboveTheirReference();
  ASSERT_FALSE(edges.empty()) << "no reference with its floor above it: the rule changed";
  std::mt19937_64 rng(43);
  for (float m : edges) {
    const float floor = floorValue(clampExponent(*binaryExponentOf(m)));
    ASSERT_GT(floor, m);
    std::vector<double> data(2 * kLiftChunk + 40, 0.5);
    for (size_t k = 0; k < data.size(); k += 1 + rng() % 61) {
      // Between m and its floor, at the floor, or not positive.
      const int kind = static_cast<int>(rng() % 4);
      double v = std::nextafter(floor, 0.0f);
      if (kind == 1) v = floor;
      if (kind == 2) v = -0.0;
      if (kind == 3) v = std::nextafter(m, 1.0f);
      data[k] = v;
    }
    data[kLiftChunk + rng() % kLiftChunk] = m;
    expectOnePassAsTwo(data, "reference " + std::to_string(m));
    std::vector<double> last = data;
    last.back() = m;  // the floor falls at the very end
    expectOnePassAsTwo(last, "reference last " + std::to_string(m));
    // A first chunk of positive values only, m and elements between m and
    // its floor (raised there), then a far smaller reference: the first
    // chunk's raised elements come back as themselves.
    std::vector<double> fallen(2 * kLiftChunk, 1.0);
    for (size_t k = rng() % 50; k < kLiftChunk; k += 1 + rng() % 300)
      fallen[k] = (rng() % 2) ? std::nextafter(floor, 0.0f) : std::nextafter(m, 1.0f);
    fallen[kLiftChunk / 2] = m;
    fallen[kLiftChunk + rng() % kLiftChunk] = std::ldexp(m, -12);
    expectOnePassAsTwo(fallen, "reference " + std::to_string(m) + ", then lower");
  }
}

TEST(FloorClampOnePass, FloorFallingInEveryChunkAndAtTheEnd) {
  // Each chunk's smallest element lower than all before, so that every
  // chunk is written with a floor that later falls: the record is used for
  // all of them; zeros in a few sub-blocks only, so that unmarked ones must
  // already be right. Then a single smallest element as the very last one.
  const size_t chunks = 6;
  for (size_t lane = 0; lane < kLiftSubBlock; lane += 3) {
    std::vector<double> data(chunks * kLiftChunk + lane, 7.0);
    for (size_t c = 0; c < chunks; ++c) {
      data[c * kLiftChunk + (c * 131) % kLiftChunk] = std::ldexp(1.0, -3 * static_cast<int>(c) - 1);
      data[c * kLiftChunk + lane + kLiftSubBlock * (c % 64)] = (c % 2) ? -3.0 : 0.0;
    }
    expectOnePassAsTwo(data, "falling, lane " + std::to_string(lane));
    std::vector<double> last(data.size(), 7.0);
    for (size_t k = lane; k < last.size(); k += 500) last[k] = -1.0;
    last.back() = 1e-20;
    expectOnePassAsTwo(last, "smallest last, lane " + std::to_string(lane));
  }
}

TEST(FloorClampOnePass, NoReferenceBeforeTheFirstPositiveElement) {
  // Chunks with no finite positive single (zeros, negatives, NaN, +inf,
  // values that round to +0 or +inf) before the first one: all of them take
  // the floor found later; without any, every element comes back rounded.
  const double none[] = {0.0, -0.0, -1.0, std::nan(""), kInf, std::ldexp(1.0, -151), 1e39, -kInf};
  for (size_t firstChunk : {size_t{0}, size_t{1}, size_t{3}}) {
    std::vector<double> data(4 * kLiftChunk - 3);
    for (size_t k = 0; k < data.size(); ++k) data[k] = none[k % 8];
    expectOnePassAsTwo(data, "no reference at all");
    data[firstChunk * kLiftChunk + 17] = 0.75;
    expectOnePassAsTwo(data, "first positive in chunk " + std::to_string(firstChunk));
  }
}

TEST(FloorClampOnePass, RandomArraysOfEdgeValues) {
  // Random lengths up to three chunks of random and edge values, and the
  // same with mostly large values, so that the floor falls late.
  const std::vector<double> edges = edgeValues();
  std::mt19937_64 rng(47);
  std::uniform_int_distribution<size_t> length(1, 3 * kLiftChunk + 50);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<double> data(length(rng));
    for (double& v : data) v = (trial % 2) ? randomValue(rng, edges) : 1.0 + (rng() % 1000);
    if (trial % 2 == 0) {
      for (int k = 0; k < 12; ++k) data[rng() % data.size()] = randomValue(rng, edges);
    }
    expectOnePassAsTwo(data, "trial " + std::to_string(trial));
  }
}

TEST(FloorClampOnePass, OutputsLongerThanAGroupOfPages) {
  // The pages are touched a group at a time: every element of every group,
  // the last one short, must still be written with its final value, the
  // floor falling in the first group and again at the last element.
  std::mt19937_64 rng(53);
  for (size_t n :
       {kLiftTouchGroup + 1, 2 * kLiftTouchGroup - 5, 2 * kLiftTouchGroup + 3 * kLiftChunk + 1}) {
    std::vector<double> data(n);
    for (size_t k = 0; k < n; ++k) data[k] = 1.0 + static_cast<double>(rng() % 1000);
    for (int k = 0; k < 200; ++k) data[rng() % n] = (k % 2) ? -2.0 : 0.0;
    data[kLiftTouchGroup / 2] = 0x1p-20;
    data[n - 1] = 0x1p-60;
    expectOnePassAsTwo(data, "group edge");
  }
}

}  // namespace
