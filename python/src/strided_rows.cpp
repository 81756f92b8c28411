#include "strided_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bridge/column_major_rows.h"
#include "bridge/layout_copy.h"
#include "bridge/layout_kernels.h"

namespace {

template <class T>
bool alignedFor(const StridedArray& a) {
  return reinterpret_cast<std::uintptr_t>(a.data) % alignof(T) == 0 &&
         a.rowStride % static_cast<std::ptrdiff_t>(alignof(T)) == 0 &&
         a.colStride % static_cast<std::ptrdiff_t>(alignof(T)) == 0;
}

const char* elementAt(const StridedArray& a, int r, int c) {
  return static_cast<const char*>(a.data) + r * a.rowStride + c * a.colStride;
}

}  // namespace

StridedRows::Mode StridedRows::modeOf(const StridedArray& a) {
  const std::ptrdiff_t size = a.isDouble ? sizeof(double) : sizeof(float);
  const bool aligned = a.isDouble ? alignedFor<double>(a) : alignedFor<float>(a);
  if (!aligned) return Mode::rowByRow;
  if (!a.isDouble && a.colStride == size) return Mode::inPlace;
  // Columns of adjacent elements, each column's rows before the next
  // column's: the layout of the host arrays the bridge transposes.
  if (a.rows > 1 && a.rowStride == size && a.colStride >= a.rows * size) {
    return Mode::columnBands;
  }
  return Mode::rowByRow;
}

StridedRows::StridedRows(const StridedArray& a) : RowSource(a.rows, a.cols), array(a) {
  how = modeOf(a);
  if (how == Mode::columnBands) {
    band = ColumnMajorRows::bandBuffer(std::min(ColumnMajorRows::kBandRows, rows), cols);
  } else if (how == Mode::rowByRow) {
    band = ColumnMajorRows::bandBuffer(1, cols);
  }
}

void StridedRows::convertRow(int r, float* out) const {
  const char* in = elementAt(array, r, 0);
  const std::ptrdiff_t step = array.colStride;
  if (array.isDouble) {
    for (int c = 0; c < cols; ++c) {
      double v;
      std::memcpy(&v, in + c * step, sizeof v);
      out[c] = static_cast<float>(v);
    }
  } else {
    for (int c = 0; c < cols; ++c) std::memcpy(out + c, in + c * step, sizeof(float));
  }
}

void StridedRows::convertBand(int first, int count) {
  cv::Mat_<float> rowsOfBand = band.rowRange(0, count);
  if (array.isDouble) {
    const double* data = reinterpret_cast<const double*>(elementAt(array, first, 0));
    doublesToRows(data, static_cast<size_t>(array.colStride) / sizeof(double), rowsOfBand);
  } else {
    const float* data = reinterpret_cast<const float*>(elementAt(array, first, 0));
    layout::columnMajorToImage(
        data, rowsOfBand, [](float v) { return v; },
        static_cast<size_t>(array.colStride) / sizeof(float));
  }
}

const float* StridedRows::row(int r) {
  switch (how) {
    case Mode::inPlace:
      return reinterpret_cast<const float*>(elementAt(array, r, 0));
    case Mode::rowByRow:
      convertRow(r, band[0]);
      return band[0];
    case Mode::columnBands:
      break;
  }
  if (r < bandFirst || r >= bandFirst + bandCount) {
    bandFirst = r;
    const double* column =
        array.isDouble ? reinterpret_cast<const double*>(elementAt(array, 0, 0)) : nullptr;
    // Bands end where the first column crosses a cache line, as the
    // bridge's own bands of doubles do; floats' bands take the whole band.
    bandCount = column != nullptr ? ColumnMajorRows::bandRowsFrom(column, rows, r)
                                  : std::min(ColumnMajorRows::kBandRows, rows - r);
    convertBand(bandFirst, bandCount);
  }
  return band[r - bandFirst];
}
