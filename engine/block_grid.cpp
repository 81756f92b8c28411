#include "engine/block_grid.h"

#include <limits>
#include <new>

namespace {

// Positions 0, step, 2*step, ... below bound; none when bound <= 0.
std::vector<int> positionsBelow(int bound, int step) {
  std::vector<int> positions;
  if (bound <= 0) return positions;
  int p = 0;
  positions.push_back(p);
  // p < bound <= INT_MAX, so p + step can only overflow when step is large;
  // compare before adding.
  while (step < bound - p) {
    p += step;
    positions.push_back(p);
  }
  return positions;
}

int countBelow(int bound, int step) {
  if (bound <= 0) return 0;
  return (bound - 1) / step + 1;
}

}  // namespace

BlockGrid::BlockGrid(cv::Mat_<float>& source, int blockRows, int blockCols, int rowStep,
                     int colStep)
    : source(&source),
      blockRows(blockRows),
      blockCols(blockCols),
      gridRows(countBelow(source.rows - blockRows + 1, rowStep)),
      gridCols(countBelow(source.cols - blockCols + 1, colStep)) {
  const std::vector<int> rowPositions = positionsBelow(source.rows - blockRows + 1, rowStep);
  const std::vector<int> colPositions = positionsBelow(source.cols - blockCols + 1, colStep);
  // Entries are indexed with 32-bit integers; a grid with more entries than
  // that cannot be held in memory anyway, so it fails as an allocation would.
  const long long entries = static_cast<long long>(gridRows) * gridCols;
  if (entries > std::numeric_limits<int>::max()) throw std::bad_alloc();
  blocks.resize(static_cast<size_t>(entries));
  rowStart.resize(static_cast<size_t>(gridRows));
  for (int i = 0; i < gridRows; ++i) {
    rowStart[i] = i * gridCols;
    const int p = rowPositions[i];
    for (int j = 0; j < gridCols; ++j) {
      const int q = colPositions[j];
      blocks[rowStart[i] + j] = source(cv::Range(p, p + blockRows), cv::Range(q, q + blockCols));
    }
  }
}
