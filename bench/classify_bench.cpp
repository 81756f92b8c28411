// Classification benchmarks: the vectorised path, the plain path and the
// classification by OpenCV's box filter (one thread) side by side, in block
// positions per second; and the block statistic's vectorised and plain
// paths, from the same sums, beside them.
#include <random>

#include <benchmark/benchmark.h>

#include "bench/box_filter_classify.h"
#include "classifier/block_statistic.h"
#include "classifier/classify_homogeneity.h"

namespace {

const cv::Mat_<float>& speckleImage(int size) {
  static cv::Mat_<float> images[2];
  cv::Mat_<float>& image = images[size > 1024 ? 1 : 0];
  if (image.rows != size) {
    std::mt19937 rng(size);
    std::exponential_distribution<float> intensity(1.0f);
    image.create(size, size);
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c)
        image(r, c) = std::sqrt(intensity(rng)) * (c < size / 2 ? 1 : 3);
  }
  return image;
}

// Items and nanoseconds per block position of an N-by-N block on a
// size-by-size image.
void perPosition(benchmark::State& state, int N, int size) {
  const int64_t positions = int64_t(size - N + 1) * (size - N + 1);
  state.SetItemsProcessed(state.iterations() * positions);
  state.counters["ns_per_position"] = benchmark::Counter(
      static_cast<double>(positions),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <void (*Classify)(const cv::Mat_<float>&, cv::Mat_<uchar>&, int, float, uchar, uchar)>
void classifyBench(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  const cv::Mat_<float>& image = speckleImage(size);
  cv::Mat_<uchar> mask(size, size);
  for (auto _ : state) {
    Classify(image, mask, N, 1.5f, 0, 1);
    benchmark::DoNotOptimize(mask.data);
    benchmark::ClobberMemory();
  }
  perPosition(state, N, size);
}

template <void (*Compute)(const cv::Mat_<float>&, cv::Mat_<float>&, int)>
void statisticBench(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  const cv::Mat_<float>& image = speckleImage(size);
  cv::Mat_<float> S(size, size);
  for (auto _ : state) {
    Compute(image, S, N);
    benchmark::DoNotOptimize(S.data);
    benchmark::ClobberMemory();
  }
  perPosition(state, N, size);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int size : {512, 2048})
    for (int N : {3, 5, 7, 11}) b->Args({N, size});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(classifyBench<classifyHomogeneity>)->Name("classify/fast")->Apply(sizes);
BENCHMARK(classifyBench<classifyHomogeneityPlain>)->Name("classify/plain")->Apply(sizes);
BENCHMARK(classifyBench<classifyWithBoxFilter>)->Name("classify/opencv_box_filter")->Apply(sizes);
BENCHMARK(statisticBench<computeBlockStatistic>)->Name("statistic/fast")->Apply(sizes);
BENCHMARK(statisticBench<computeBlockStatisticPlain>)->Name("statistic/plain")->Apply(sizes);

}  // namespace
