// The classification's kernels alone, per variant: block sums of one output
// row's positions, their decisions, the logarithm of a row (beside the
// platform's logf), and the interleaving of a run and of its decisions.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "classifier/block_kernels.h"
#include "classifier/interleaved_runs.h"

namespace {

constexpr int kCount = 512;

void sumsBench(benchmark::State& state, BlockKernels kernels) {
  const int N = static_cast<int>(state.range(0));
  const size_t stride = 2048;
  std::vector<float> ring(stride * 2 * N);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> u(0.1f, 2.0f);
  for (float& v : ring) v = u(rng);
  // The rows as interleaved blocks of one run (one lane: plain rows).
  const int P = kernels.lanes == 1 ? kCount : positionsPerLane(kCount, kernels.lanes);
  std::vector<float> sumSq(kCount + 64), sumLog(kCount + 64);
  for (auto _ : state) {
    kernels.sums(ring.data(), ring.data() + stride, stride, N, P, sumSq.data(), sumLog.data());
    benchmark::DoNotOptimize(sumSq.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_position"] = benchmark::Counter(
      kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void decideBench(benchmark::State& state, BlockKernels kernels) {
  std::vector<float> sumSq(kCount), sumLog(kCount);
  std::mt19937 rng(2);
  std::uniform_real_distribution<float> u(0.5f, 2.0f);
  for (int k = 0; k < kCount; ++k) {
    sumSq[k] = 49.0f * u(rng) * u(rng);
    sumLog[k] = 49.0f * std::log(u(rng)) * 0.5f;
  }
  std::vector<uint8_t> out(kCount);
  for (auto _ : state) {
    kernels.decide(sumSq.data(), sumLog.data(), kCount, 49.0f, 1.0f + std::log(49.0f), 0, 1,
                   out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_position"] = benchmark::Counter(
      kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The interleaving of one row's run of kCount positions (squared, as the
// squares' ring takes it) and putting its decisions back in order. One
// lane: the row itself, nothing to do.
void interleaveBench(benchmark::State& state, BlockKernels kernels) {
  const int N = static_cast<int>(state.range(0));
  const int P = positionsPerLane(kCount, kernels.lanes);
  std::vector<float> row(kCount + N - 1, 1.5f), block((P + N - 1) * kernels.lanes);
  for (auto _ : state) {
    kernels.interleave(row.data(), kCount, P, N, true, block.data());
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_position"] = benchmark::Counter(
      kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void deinterleaveBench(benchmark::State& state, BlockKernels kernels) {
  const int P = positionsPerLane(kCount, kernels.lanes);
  std::vector<uint8_t> in(P * kernels.lanes, 1), out(kCount);
  for (auto _ : state) {
    kernels.deinterleave(in.data(), kCount, P, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_position"] = benchmark::Counter(
      kCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Squared speckle, the values whose logarithms the ring holds.
std::vector<float> squaredSpeckle() {
  std::vector<float> values(kCount * 8);
  std::mt19937 rng(3);
  std::exponential_distribution<float> intensity(1.0f);
  for (float& v : values) v = intensity(rng) * 4.0f;
  return values;
}

void logRowBench(benchmark::State& state, BlockKernels kernels) {
  const std::vector<float> in = squaredSpeckle();
  std::vector<float> out(in.size());
  for (auto _ : state) {
    kernels.logRow(in.data(), out.data(), static_cast<int>(in.size()));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_value"] = benchmark::Counter(
      in.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The platform's logf on the same values, what the rows took before.
void platformLogBench(benchmark::State& state) {
  const std::vector<float> in = squaredSpeckle();
  std::vector<float> out(in.size());
  for (auto _ : state) {
    for (size_t k = 0; k < in.size(); ++k) out[k] = logf(in[k]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_value"] = benchmark::Counter(
      in.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

int registerAll() {
  benchmark::RegisterBenchmark("kernel/log/platform_logf", platformLogBench);
  for (const BlockKernels& k : runnableBlockKernels()) {
    benchmark::RegisterBenchmark((std::string("kernel/sums/") + k.name).c_str(), sumsBench, k)
        ->Arg(3)
        ->Arg(7)
        ->Arg(11);
    benchmark::RegisterBenchmark((std::string("kernel/decide/") + k.name).c_str(), decideBench, k);
    benchmark::RegisterBenchmark((std::string("kernel/log/") + k.name).c_str(), logRowBench, k);
    if (k.lanes == 1) continue;
    benchmark::RegisterBenchmark((std::string("kernel/interleave/") + k.name).c_str(),
                                 interleaveBench, k)
        ->Arg(3)
        ->Arg(11);
    benchmark::RegisterBenchmark((std::string("kernel/deinterleave/") + k.name).c_str(),
                                 deinterleaveBench, k);
  }
  return 0;
}
const int registered = registerAll();

}  // namespace
