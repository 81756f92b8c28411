// The interleaved layout of a row's runs of block positions: a run of
// `count` positions is cut into L overlapping segments of P = ceil(count / L)
// positions, and lane k of vector u of the run's block holds the row's value
// at laneStart(k) + u, so that every column of a block window is one aligned
// vector. With one lane the block is the row itself.
#pragma once

#include <algorithm>
#include <vector>

// The first position of lane k's segment: segments are P apart, the last
// ones moved back so that none reaches past the run (they overlap then).
inline int laneStart(int k, int count, int P) {
  return std::min(k * P, count - P);
}

// Positions per lane of a run of `count` positions over L lanes.
inline int positionsPerLane(int count, int L) {
  return (count + L - 1) / L;
}

struct InterleavedRun {
  int first;   // the run's first block position in the row
  int count;   // its block positions
  int P;       // positions per lane
  int offset;  // where its block starts in a ring row, in floats
};

// The runs of a row of `outCols` block positions of N-by-N blocks, at most
// runLength positions each, laid out for L lanes one after the other; each
// block takes (P + N - 1) * L floats, and `width` is the ring row's length,
// rounded up to whole 64-byte lines. With L = 1 a run's block is the row from
// its first position on, and `width` is the row's length, outCols + N - 1.
struct InterleavedRuns {
  InterleavedRuns(int outCols, int N, int L, int runLength) : lanes(L) {
    int offset = 0;
    for (int j = 0; j < outCols; j += runLength) {
      const int count = std::min(runLength, outCols - j);
      const int P = L == 1 ? count : positionsPerLane(count, L);
      runs.push_back(InterleavedRun{j, count, P, L == 1 ? j : offset});
      offset += (P + N - 1) * L;
    }
    width = L == 1 ? outCols + N - 1 : (offset + 15) / 16 * 16;
  }

  int lanes;
  int width = 0;
  std::vector<InterleavedRun> runs;
};
