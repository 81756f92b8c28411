// The logarithm of a buffer of typical pixel values (squared 4-look speckle):
// the C library's logf, the scalar logFloat and each vector variant of it this
// processor runs, side by side, per value.
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/log_float.h"
#include "tests/log_float/log_float_variants.h"

namespace {

constexpr int kCount = 4096;

const std::vector<float>& pixels() {
  static const std::vector<float> values = [] {
    std::vector<float> v(kCount);
    std::mt19937 rng(5);
    std::gamma_distribution<float> speckle(4.0f, 0.25f);  // 4-look intensity, mean 1
    for (float& x : v) {
      const float a = 100.0f * speckle(rng);
      x = a * a;
    }
    return v;
  }();
  return values;
}

void perValue(benchmark::State& state) {
  state.counters["ns_per_value"] = benchmark::Counter(
      kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void platformLogf(benchmark::State& state) {
  const std::vector<float>& in = pixels();
  std::vector<float> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = logf(in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  perValue(state);
}
BENCHMARK(platformLogf)->Name("log/platform_logf");

void scalarLogFloat(benchmark::State& state) {
  const std::vector<float>& in = pixels();
  std::vector<float> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) out[i] = logFloat(in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  perValue(state);
}
BENCHMARK(scalarLogFloat)->Name("log/logFloat_scalar");

void vectorLogFloat(benchmark::State& state, LogFloatArray run) {
  const std::vector<float>& in = pixels();
  std::vector<float> out(kCount);
  for (auto _ : state) {
    run(in.data(), out.data(), kCount);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  perValue(state);
}

int registerVariants() {
  for (const LogFloatVariant& v : runnableLogFloatVariants())
    benchmark::RegisterBenchmark((std::string("log/logFloat_") + v.name).c_str(), vectorLogFloat,
                                 v.run);
  return 0;
}
const int registered = registerVariants();

}  // namespace
