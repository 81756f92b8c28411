// The part of the mask's conversion that 8-by-8 tiles do not cover: the rows
// below the last full tile of each band of 8 columns, and the columns right
// of the last full band, copied byte by byte. Shared by the transposing
// kernels; internal linkage, as each is compiled on its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace {

// data[c * ld + r] = mask[r * step + c] for every (r, c) outside the full
// tiles of rows - rows % 8 rows and cols - cols % 8 columns.
inline void copyMaskEdges(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data,
                          size_t ld) {
  const size_t M = ld;
  const int fullRows = rows - rows % 8, fullCols = cols - cols % 8;
  for (int c = 0; c < cols; ++c) {
    uint8_t* column = data + static_cast<size_t>(c) * M;
    for (int r = c < fullCols ? fullRows : 0; r < rows; ++r) column[r] = mask[r * step + c];
  }
}

}  // namespace
