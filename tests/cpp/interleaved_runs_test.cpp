// The layout of a row's runs: as few runs as the run length allows, of equal
// lengths to one position, every block position in exactly one run, every
// run's block inside the ring row and apart from the others, every position
// of a run held by some lane and no lane past the run.
#include "classifier/interleaved_runs.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(InterleavedRuns, RunsCoverTheRowAndBlocksStayApartInsideTheRingRow) {
  struct Case {
    int outCols, N, L, runLength;
  };
  const Case cases[] = {{1, 2, 16, 512},     {5, 3, 16, 512},    {15, 7, 16, 512},
                        {16, 7, 16, 512},    {17, 7, 16, 512},   {513, 11, 16, 512},
                        {2042, 7, 16, 512},  {1025, 64, 8, 512}, {100, 3, 4, 32},
                        {2046, 3, 1, 512},   {7, 2, 1, 512},     {2054, 3, 16, 2048},
                        {4097, 7, 16, 2048}, {4097, 5, 1, 2048}};
  for (const Case& c : cases) {
    const InterleavedRuns runs(c.outCols, c.N, c.L, c.runLength);
    ASSERT_EQ(static_cast<int>(runs.runs.size()), (c.outCols + c.runLength - 1) / c.runLength)
        << "outCols " << c.outCols;
    int shortest = c.outCols, longest = 0;
    for (const InterleavedRun& run : runs.runs) {
      shortest = std::min(shortest, run.count);
      longest = std::max(longest, run.count);
    }
    ASSERT_LE(longest - shortest, 1) << "outCols " << c.outCols;
    std::vector<int> covered(c.outCols, 0);
    std::vector<int> used(runs.width, 0);
    for (const InterleavedRun& run : runs.runs) {
      ASSERT_GE(run.count, 1);
      ASSERT_LE(run.count, c.runLength);
      ASSERT_GE(run.P * c.L, run.count);
      for (int j = run.first; j < run.first + run.count; ++j) ++covered[j];
      const int size = c.L == 1 ? run.count + c.N - 1 : (run.P + c.N - 1) * c.L;
      ASSERT_LE(run.offset + size, runs.width) << "outCols " << c.outCols << " L " << c.L;
      if (c.L > 1) {
        ASSERT_EQ(run.offset % c.L, 0);
        for (int k = run.offset; k < run.offset + size; ++k) ++used[k];
      }
      // The lanes hold every position of the run and nothing past it.
      std::vector<int> held(run.count, 0);
      for (int k = 0; k < c.L; ++k) {
        const int s = laneStart(k, run.count, run.P);
        ASSERT_GE(s, 0);
        ASSERT_LE(s + run.P, run.count);
        for (int t = 0; t < run.P; ++t) held[s + t] = 1;
      }
      for (int j = 0; j < run.count; ++j) ASSERT_EQ(held[j], 1) << "position " << j;
    }
    for (int j = 0; j < c.outCols; ++j) ASSERT_EQ(covered[j], 1) << "position " << j;
    for (int k = 0; k < runs.width; ++k) ASSERT_LE(used[k], 1) << "float " << k;
    if (c.L > 1) {
      ASSERT_EQ(runs.width % 16, 0);
    } else {
      ASSERT_EQ(runs.width, c.outCols + c.N - 1);
    }
  }
}

}  // namespace
