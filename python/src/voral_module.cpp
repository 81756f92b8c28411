// The compiled part of the Python package voral (voral._voral): the
// classification and the floor lift on NumPy arrays, with the GIL released
// while the C++ core works. Arguments are checked here as the MEX gateways
// check theirs; the Python layer (voral/__init__.py) reads the scalars.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "bridge/column_major_floats.h"
#include "bridge/column_major_mask.h"
#include "classifier/block_statistic.h"
#include "classifier/classify_homogeneity.h"
#include "engine/float_row_sink.h"
#include "engine/row_sink.h"
#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"
#include "strided_rows.h"

namespace py = pybind11;

namespace {

constexpr py::ssize_t kMaxSide = std::numeric_limits<int>::max();

enum class Element { float64, float32 };

// The element type of a real float64 or float32 array in the machine's byte
// order; TypeError naming the argument for any other.
Element elementOf(const py::array& a, const char* name) {
  // array_t's check: an equivalent type, which is the machine's byte order.
  if (py::isinstance<py::array_t<double>>(a)) return Element::float64;
  if (py::isinstance<py::array_t<float>>(a)) return Element::float32;
  const std::string arg = std::string("The argument '") + name + "' ";
  const char kind = a.dtype().kind();
  if (kind == 'c') throw py::type_error(arg + "must be real, not complex");
  if (kind == 'f' && (a.dtype().itemsize() == 8 || a.dtype().itemsize() == 4)) {
    throw py::type_error(arg + "must be float64 or float32 in the machine's byte order");
  }
  throw py::type_error(arg + "must be float64 or float32, not " + std::string(py::str(a.dtype())));
}

// Turns the core's failures into Python's: an allocation that failed into
// MemoryError, as the MEX gateways report it as an error.
template <class Body>
void coreCall(Body&& body) {
  try {
    body();
  } catch (const cv::Exception& e) {
    if (e.code == cv::Error::StsNoMem) throw std::bad_alloc();
    throw std::runtime_error(e.what());
  }
}

// The rows of a C-ordered mask that the caller allocated.
class MaskBuffer final : public RowSink {
 public:
  MaskBuffer(uint8_t* data, int rows, int cols) : RowSink(rows, cols), data(data) {}
  uchar* row(int r) override { return data + static_cast<std::size_t>(r) * cols; }

 private:
  uint8_t* data;
};

// The rows of a C-ordered float image that the caller allocated.
class FloatBuffer final : public FloatRowSink {
 public:
  FloatBuffer(float* data, int rows, int cols) : FloatRowSink(rows, cols), data(data) {}
  float* row(int r) override { return data + static_cast<std::size_t>(r) * cols; }

 private:
  float* data;
};

// A 2-D float64 or float32 image and a block side checked as the MEX
// gateways check them, read in place; whether it is column-major (Fortran
// order), which gives a column-major result through the bridge's banded
// transposes as in the MEX call (any other layout a row-major one).
struct CheckedImage {
  StridedArray in;
  bool columnMajor;
};

CheckedImage checkedImage(const py::array& image, int N) {
  const Element element = elementOf(image, "image");
  if (image.ndim() != 2) {
    throw py::value_error("The argument 'image' must be 2-D, not " + std::to_string(image.ndim()) +
                          "-D");
  }
  const py::ssize_t rows = image.shape(0), cols = image.shape(1);
  if (rows > kMaxSide || cols > kMaxSide) {
    throw py::value_error("The array must have fewer than 2^31 rows and columns");
  }
  if (N < 2) throw py::value_error("The parameter 'N' is not set correctly");
  if (rows < N || cols < N) throw py::value_error("The image is not valid");
  const StridedArray in{image.data(),     static_cast<int>(rows), static_cast<int>(cols),
                        image.strides(0), image.strides(1),       element == Element::float64};
  const bool columnMajor = StridedRows::modeOf(in) == StridedRows::Mode::columnBands &&
                           (image.flags() & py::array::f_style) != 0;
  return {in, columnMajor};
}

// A new rows-by-cols array of T, column-major or row-major.
template <class T>
py::array_t<T> newImage(const StridedArray& in, bool columnMajor) {
  const py::ssize_t rows = in.rows, cols = in.cols;
  const py::ssize_t bytes = sizeof(T);
  return py::array_t<T>(std::vector<py::ssize_t>{rows, cols},
                        columnMajor ? std::vector<py::ssize_t>{bytes, rows * bytes}
                                    : std::vector<py::ssize_t>{cols * bytes, bytes});
}

py::array statistic(const py::array& image, int N) {
  const CheckedImage checked = checkedImage(image, N);
  const StridedArray& in = checked.in;
  py::array_t<float> S = newImage<float>(in, checked.columnMajor);
  float* out = S.mutable_data();
  {
    py::gil_scoped_release unlocked;
    coreCall([&] {
      StridedRows source(in);
      if (checked.columnMajor) {
        ColumnMajorFloats sink(out, in.rows, in.cols);
        computeBlockStatistic(source, sink, N);
      } else {
        FloatBuffer sink(out, in.rows, in.cols);
        computeBlockStatistic(source, sink, N);
      }
    });
  }
  return std::move(S);
}

py::array classify(const py::array& image, int N, double threshold) {
  const CheckedImage checked = checkedImage(image, N);
  const StridedArray& in = checked.in;
  const bool columnMajor = checked.columnMajor;
  py::array_t<bool> mask = newImage<bool>(in, columnMajor);
  uint8_t* out = reinterpret_cast<uint8_t*>(mask.mutable_data());
  const float t = static_cast<float>(threshold);
  {
    py::gil_scoped_release unlocked;
    coreCall([&] {
      StridedRows source(in);
      if (columnMajor) {
        ColumnMajorMask sink(out, in.rows, in.cols);
        classifyHomogeneity(source, sink, N, t, 0, 1);
      } else {
        MaskBuffer sink(out, in.rows, in.cols);
        classifyHomogeneity(source, sink, N, t, 0, 1);
      }
    });
  }
  return std::move(mask);
}

// cv::Mat views of at most 2^30 floats each (a Mat's sides are ints) over a
// contiguous buffer, handed to f one after another.
template <class F>
void forEachPart(float* data, std::size_t count, F&& f) {
  constexpr std::size_t kPart = std::size_t(1) << 30;
  for (std::size_t start = 0; start < count; start += kPart) {
    cv::Mat_<float> part(1, static_cast<int>(std::min(kPart, count - start)), data + start);
    f(part);
  }
}

constexpr float kNoFloor = -std::numeric_limits<float>::infinity();

// The floor that the smallest positive single m gives (+inf: none, and no
// floor).
float floorOf(float m) {
  const std::optional<int> e0 = binaryExponentOf(m);
  return e0 ? floorValue(clampExponent(*e0)) : kNoFloor;
}

float smallestPositiveOf(const py::array& A, Element element) {
  const std::size_t count = static_cast<std::size_t>(A.size());
  if (element == Element::float64) {
    return smallestPositiveSingle(static_cast<const double*>(A.data()), count);
  }
  float smallest = std::numeric_limits<float>::infinity();
  forEachPart(
      static_cast<float*>(const_cast<void*>(A.data())), count,
      [&](const cv::Mat_<float>& part) { smallest = std::min(smallest, smallestPositive(part)); });
  return smallest;
}

// A C- or Fortran-contiguous array: its element type; ValueError for any
// other layout (the Python layer makes a contiguous copy first).
Element contiguousElementOf(const py::array& A, const char* name) {
  const Element element = elementOf(A, name);
  if ((A.flags() & (py::array::c_style | py::array::f_style)) == 0) {
    throw py::value_error(std::string("The argument '") + name +
                          "' must be C- or Fortran-contiguous here");
  }
  return element;
}

// A new array of A's shape and A's order (Fortran order when A is only
// that), with elements of type T left for the caller to write.
template <class T>
py::array_t<T> newArrayLike(const py::array& A) {
  const bool asFortran = (A.flags() & py::array::c_style) == 0;
  std::vector<py::ssize_t> shape(A.shape(), A.shape() + A.ndim());
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t step = sizeof(T);
  for (std::size_t k = 0; k < shape.size(); ++k) {
    const std::size_t d = asFortran ? k : shape.size() - 1 - k;
    strides[d] = step;
    step *= std::max<py::ssize_t>(shape[d], 1);
  }
  return py::array_t<T>(shape, strides);
}

// Every element of a contiguous A rounded to single precision and raised to
// floor (kNoFloor: none raised), or, with no floor given, to the floor of
// A's smallest positive single (liftfloor). float64 in, float64 out through
// the one-pass lift over doubles; float32 in, float32 out through the
// clamp of a float image, on a copy.
py::array raised(const py::array& A, const char* name, std::optional<float> floor) {
  const Element element = contiguousElementOf(A, name);
  const std::size_t count = static_cast<std::size_t>(A.size());
  if (element == Element::float64) {
    py::array_t<double> out = newArrayLike<double>(A);
    const double* in = static_cast<const double*>(A.data());
    double* result = out.mutable_data();
    if (count > 0) {
      py::gil_scoped_release unlocked;
      coreCall([&] {
        if (floor) {
          raiseSinglesToFloor(in, count, *floor, result);
        } else {
          liftSinglesToFloor(in, count, result);
        }
      });
    }
    return std::move(out);
  }
  py::array_t<float> out = newArrayLike<float>(A);
  float* result = out.mutable_data();
  if (count > 0) {
    std::memcpy(result, A.data(), count * sizeof(float));
    py::gil_scoped_release unlocked;
    coreCall([&] {
      float f = floor ? *floor : kNoFloor;
      if (!floor) {
        float smallest = std::numeric_limits<float>::infinity();
        forEachPart(result, count, [&](const cv::Mat_<float>& part) {
          smallest = std::min(smallest, smallestPositive(part));
        });
        f = floorOf(smallest);
      }
      forEachPart(result, count, [&](cv::Mat_<float>& part) { raiseToFloor(part, f); });
    });
  }
  return std::move(out);
}

py::array liftfloor(const py::array& A) {
  return raised(A, "A", std::nullopt);
}

py::array raiseToFloorCall(const py::array& A, double floor) {
  return raised(A, "A", static_cast<float>(floor));
}

double smallestPositiveCall(const py::array& A) {
  const Element element = contiguousElementOf(A, "A");
  py::gil_scoped_release unlocked;
  return smallestPositiveOf(A, element);
}

double floorForCall(double m) {
  return floorOf(static_cast<float>(m));
}

}  // namespace

PYBIND11_MODULE(_voral, m) {
  m.doc() = "The compiled core of voral; call it through the voral package.";
  m.def("classify", &classify, py::arg("image"), py::arg("N"), py::arg("threshold"),
        "The homogeneity mask of a 2-D float64 or float32 array (see voral.classify).");
  m.def("liftfloor", &liftfloor, py::arg("A"),
        "The floor lift of a contiguous float64 or float32 array (see voral.liftfloor).");
  // The floor lift's two steps, for a lift over pieces of an array
  // (voral.dask): the smallest positive single-precision value of each piece,
  // the floor of the smallest of them, and each piece raised to that floor.
  m.def("smallest_positive", &smallestPositiveCall, py::arg("A"),
        "The smallest positive float32(a) of a contiguous float64 or float32 array "
        "(+inf for none; NaN never, -0 not positive).");
  m.def("floor_for", &floorForCall, py::arg("m"),
        "The floor that liftfloor derives from the smallest positive value m "
        "(rounded to float32); -inf for m = +inf: nothing raised.");
  m.def("raise_to_floor", &raiseToFloorCall, py::arg("A"), py::arg("floor"),
        "A new array of A's shape, dtype and order: max(floor, float32(a)) for every element "
        "(floor rounded to float32; -inf raises nothing).");
  m.def("statistic", &statistic, py::arg("image"), py::arg("N"),
        "The block statistic of a 2-D float64 or float32 array, float32 with a NaN border "
        "(see voral.statistic).");
}
