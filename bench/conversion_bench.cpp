// The layout copies of the conversions and the floor clamp's passes, per
// element, on a 4096-by-4096 matrix: the clamp on a float image, the whole
// image path of liftfloor, its two passes over the doubles, and a plain copy
// of the doubles (the least that writing a new array of that size costs),
// the one pass and the copy into new pages as a host's new array has;
// the block statistic's rows written into a column-major single array a
// band at a time, beside a row-major copy of the same floats.
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "bridge/column_major_floats.h"
#include "bridge/layout_copy.h"
#include "bridge/layout_kernels.h"
#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"

namespace {

constexpr int kSide = 4096;

const std::vector<double>& columnMajor() {
  static std::vector<double> data = [] {
    std::vector<double> d(size_t(kSide) * kSide);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-0.1, 1.0);
    for (double& v : d) v = u(rng);
    return d;
  }();
  return data;
}

void perElement(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void toImage(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  cv::Mat_<float> image(kSide, kSide);
  for (auto _ : state) {
    layout::columnMajorToImage(data.data(), image, [](double v) { return static_cast<float>(v); });
    benchmark::ClobberMemory();
  }
  perElement(state);
}

void toImageTransposed(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  cv::Mat_<float> image(kSide, kSide);
  for (auto _ : state) {
    doublesToImage(data.data(), image);
    benchmark::ClobberMemory();
  }
  perElement(state);
}

void fromImageTransposed(benchmark::State& state) {
  cv::Mat_<float> image(kSide, kSide);
  doublesToImage(columnMajor().data(), image);
  std::vector<double> out(size_t(kSide) * kSide);
  for (auto _ : state) {
    imageToDoubles(image, out.data());
    benchmark::ClobberMemory();
  }
  perElement(state);
}

void toImageColumnByColumn(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  cv::Mat_<float> image(kSide, kSide);
  for (auto _ : state) {
    const double* p = data.data();
    for (int c = 0; c < kSide; ++c)
      for (int r = 0; r < kSide; ++r) image(r, c) = static_cast<float>(*p++);
    benchmark::ClobberMemory();
  }
  perElement(state);
}

void fromImage(benchmark::State& state) {
  cv::Mat_<float> image(kSide, kSide);
  layout::columnMajorToImage(columnMajor().data(), image,
                             [](double v) { return static_cast<float>(v); });
  std::vector<double> out(size_t(kSide) * kSide);
  for (auto _ : state) {
    layout::imageToColumnMajor(image, out.data(), [](float v) { return static_cast<double>(v); });
    benchmark::ClobberMemory();
  }
  perElement(state);
}

void fromImageColumnByColumn(benchmark::State& state) {
  cv::Mat_<float> image(kSide, kSide);
  layout::columnMajorToImage(columnMajor().data(), image,
                             [](double v) { return static_cast<float>(v); });
  std::vector<double> out(size_t(kSide) * kSide);
  for (auto _ : state) {
    double* p = out.data();
    for (int c = 0; c < kSide; ++c)
      for (int r = 0; r < kSide; ++r) *p++ = image(r, c);
    benchmark::ClobberMemory();
  }
  perElement(state);
}

void floorClamp(benchmark::State& state) {
  cv::Mat_<float> source(kSide, kSide);
  layout::columnMajorToImage(columnMajor().data(), source,
                             [](double v) { return static_cast<float>(v); });
  cv::Mat_<float> image = source.clone();
  for (auto _ : state) {
    const std::optional<int> e0 = minPositiveExponent(image);
    if (e0) raiseToFloor(image, floorValue(clampExponent(*e0)));
    benchmark::ClobberMemory();
  }
  perElement(state);
}

// liftfloor's work through a float image: conversion, exponent, clamp,
// conversion back.
void liftImagePath(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  std::vector<double> out(data.size());
  cv::Mat_<float> image(kSide, kSide);
  for (auto _ : state) {
    doublesToImage(data.data(), image);
    const std::optional<int> e0 = minPositiveExponent(image);
    if (e0) raiseToFloor(image, floorValue(clampExponent(*e0)));
    imageToDoubles(image, out.data());
    benchmark::ClobberMemory();
  }
  perElement(state);
}

// liftfloor's work as the gateway does it: two passes over the doubles.
void liftTwoPasses(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  std::vector<double> out(data.size());
  for (auto _ : state) {
    const std::optional<int> e0 =
        binaryExponentOf(smallestPositiveSingle(data.data(), data.size()));
    const float floor =
        e0 ? floorValue(clampExponent(*e0)) : -std::numeric_limits<float>::infinity();
    raiseSinglesToFloor(data.data(), data.size(), floor, out.data());
    benchmark::ClobberMemory();
  }
  perElement(state);
}

// liftfloor's work as the gateway does it now: one read of the doubles, the
// sub-blocks written with a floor that fell later written again.
void liftOnePass(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  std::vector<double> out(data.size());
  for (auto _ : state) {
    liftSinglesToFloor(data.data(), data.size(), out.data());
    benchmark::ClobberMemory();
  }
  perElement(state);
}

// Each of liftfloor's passes on its own, on a side-by-side matrix of the
// same values: in the cache (256) and from memory (4096).
std::vector<double> valuesOfSide(int side) {
  std::vector<double> d(size_t(side) * side);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-0.1, 1.0);
  for (double& v : d) v = u(rng);
  return d;
}

void perElementOfSide(benchmark::State& state, int side) {
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
}

void scanPass(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::vector<double> data = valuesOfSide(side);
  for (auto _ : state) {
    float m = smallestPositiveSingle(data.data(), data.size());
    benchmark::DoNotOptimize(m);
  }
  perElementOfSide(state, side);
}

void clampPass(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::vector<double> data = valuesOfSide(side);
  std::vector<double> out(data.size());
  for (auto _ : state) {
    raiseSinglesToFloor(data.data(), data.size(), 0.0625f, out.data());
    benchmark::ClobberMemory();
  }
  perElementOfSide(state, side);
}

void copyDoubles(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  std::vector<double> out(data.size());
  for (auto _ : state) {
    std::memcpy(out.data(), data.data(), data.size() * sizeof(double));
    benchmark::ClobberMemory();
  }
  perElement(state);
}

// The same into a new output each time, as a host's new array arrives: on
// glibc, whose allocator maps an array this large afresh, the faults of its
// pages' first writes are timed with the work (the allocation and the
// release are not).
template <void (*work)(const std::vector<double>&, double*)>
void intoNewPages(benchmark::State& state) {
  const std::vector<double>& data = columnMajor();
  for (auto _ : state) {
    std::unique_ptr<double[]> out(new double[data.size()]);
    const auto start = std::chrono::steady_clock::now();
    work(data, out.get());
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
  }
  perElement(state);
}

void onePassInto(const std::vector<double>& data, double* out) {
  liftSinglesToFloor(data.data(), data.size(), out);
}

void memcpyInto(const std::vector<double>& data, double* out) {
  std::memcpy(out, data.data(), data.size() * sizeof(double));
}

// Rows of floats into the host's columns through ColumnMajorFloats, as the
// statistic's gateway writes its result, and the same rows copied in place:
// what the transpose adds to writing the result.
void floatRowsToColumns(benchmark::State& state) {
  cv::Mat_<float> image(kSide, kSide);
  doublesToImage(columnMajor().data(), image);
  std::vector<float> out(size_t(kSide) * kSide);
  for (auto _ : state) {
    ColumnMajorFloats sink(out.data(), kSide, kSide);
    for (int r = 0; r < kSide; ++r) std::memcpy(sink.row(r), image[r], sizeof(float) * kSide);
    sink.finish();
    benchmark::ClobberMemory();
  }
  perElement(state);
}

void floatRowsCopied(benchmark::State& state) {
  cv::Mat_<float> image(kSide, kSide);
  doublesToImage(columnMajor().data(), image);
  std::vector<float> out(size_t(kSide) * kSide);
  for (auto _ : state) {
    for (int r = 0; r < kSide; ++r)
      std::memcpy(out.data() + size_t(r) * kSide, image[r], sizeof(float) * kSide);
    benchmark::ClobberMemory();
  }
  perElement(state);
}

BENCHMARK(floatRowsToColumns)
    ->Name("conversion/float_rows/to_columns")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(floatRowsCopied)->Name("conversion/float_rows/copied")->Unit(benchmark::kMillisecond);
BENCHMARK(toImageTransposed)->Name("conversion/to_image/transposed")->Unit(benchmark::kMillisecond);
BENCHMARK(fromImageTransposed)
    ->Name("conversion/from_image/transposed")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(toImage)->Name("conversion/to_image/banded")->Unit(benchmark::kMillisecond);
BENCHMARK(toImageColumnByColumn)
    ->Name("conversion/to_image/column_by_column")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fromImage)->Name("conversion/from_image/banded")->Unit(benchmark::kMillisecond);
BENCHMARK(fromImageColumnByColumn)
    ->Name("conversion/from_image/column_by_column")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(floorClamp)->Name("floorclamp/exponent_and_clamp")->Unit(benchmark::kMillisecond);
BENCHMARK(liftImagePath)->Name("liftfloor/image_path")->Unit(benchmark::kMillisecond);
BENCHMARK(liftTwoPasses)->Name("liftfloor/two_passes")->Unit(benchmark::kMillisecond);
BENCHMARK(liftOnePass)->Name("liftfloor/one_pass")->Unit(benchmark::kMillisecond);
BENCHMARK(copyDoubles)->Name("liftfloor/memcpy_floor")->Unit(benchmark::kMillisecond);
BENCHMARK(intoNewPages<onePassInto>)
    ->Name("liftfloor/one_pass_new_pages")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(intoNewPages<memcpyInto>)
    ->Name("liftfloor/memcpy_new_pages")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(scanPass)
    ->Name("liftfloor/scan_pass")
    ->Arg(256)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(clampPass)
    ->Name("liftfloor/clamp_pass")
    ->Arg(256)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
