// The two-pass floor clamp over the host's doubles (smallestPositiveSingle,
// then raiseSinglesToFloor) against the image path it replaces: conversion
// to a row-major float image, minPositiveExponent, raiseToFloor and
// conversion back, compared bit for bit.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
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

}  // namespace
