// The compiled part of the Python package voral (voral._voral): the
// classification and the floor lift on NumPy arrays, with the GIL released
// while the C++ core works. Arguments are checked here as the MEX gateways
// check theirs; the Python layer (voral/__init__.py) reads the scalars.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "bridge/column_major_mask.h"
#include "classifier/classify_homogeneity.h"
#include "engine/row_sink.h"
#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"
#include "strided_rows.h"

namespace py = pybind11;

namespace {

constexpr py::ssize_t kMaxSide = std::numeric_limits<int>::max();

enum class Element { float64, float32 };

bool hasDtype(const py::array& a, const py::dtype& d) {
  // Equivalent types only: the machine's byte order.
  return a.dtype().is(d) ||
         py::detail::npy_api::get().PyArray_EquivTypes_(a.dtype().ptr(), d.ptr());
}

// The element type of a real float64 or float32 array in the machine's byte
// order; TypeError naming the argument for any other.
Element elementOf(const py::array& a, const char* name) {
  if (hasDtype(a, py::dtype::of<double>())) return Element::float64;
  if (hasDtype(a, py::dtype::of<float>())) return Element::float32;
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

py::array classify(const py::array& image, int N, double threshold) {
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
  // A column-major image (Fortran order) gives a column-major mask, through
  // the bridge's banded transposes as in the MEX call; any other a
  // row-major one.
  const bool columnMajor = StridedRows::modeOf(in) == StridedRows::Mode::columnBands &&
                           (image.flags() & py::array::f_style) != 0;
  const std::size_t bytes = sizeof(bool);
  py::array_t<bool> mask(std::vector<py::ssize_t>{rows, cols},
                         columnMajor
                             ? std::vector<py::ssize_t>{static_cast<py::ssize_t>(bytes), rows}
                             : std::vector<py::ssize_t>{cols, static_cast<py::ssize_t>(bytes)});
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

// The floor of the smallest positive value of floats held in parts of at
// most INT_MAX elements each (cv::Mat's limit), then every part raised.
void liftFloats(float* data, std::size_t count) {
  constexpr std::size_t kPart = std::size_t(1) << 30;
  auto part = [&](std::size_t start) {
    return cv::Mat_<float>(1, static_cast<int>(std::min(kPart, count - start)), data + start);
  };
  float smallest = std::numeric_limits<float>::infinity();
  for (std::size_t start = 0; start < count; start += kPart) {
    smallest = std::min(smallest, smallestPositive(part(start)));
  }
  const std::optional<int> e0 = binaryExponentOf(smallest);
  if (!e0) return;
  const float floor = floorValue(clampExponent(*e0));
  for (std::size_t start = 0; start < count; start += kPart) {
    cv::Mat_<float> p = part(start);
    raiseToFloor(p, floor);
  }
}

// The input is C- or Fortran-contiguous (the Python layer copies any other
// into C order); the result has its shape and its order.
py::array liftfloor(const py::array& A) {
  const Element element = elementOf(A, "A");
  const bool cOrder = (A.flags() & py::array::c_style) != 0;
  const bool fOrder = (A.flags() & py::array::f_style) != 0;
  if (!cOrder && !fOrder) {
    throw py::value_error("The argument 'A' must be C- or Fortran-contiguous here");
  }
  std::vector<py::ssize_t> shape(A.shape(), A.shape() + A.ndim());
  const std::size_t count = static_cast<std::size_t>(A.size());
  const bool asFortran = !cOrder;
  auto make = [&](auto tag) {
    using T = decltype(tag);
    std::vector<py::ssize_t> strides(shape.size());
    py::ssize_t step = sizeof(T);
    for (std::size_t k = 0; k < shape.size(); ++k) {
      const std::size_t d = asFortran ? k : shape.size() - 1 - k;
      strides[d] = step;
      step *= std::max<py::ssize_t>(shape[d], 1);
    }
    return py::array_t<T>(shape, strides);
  };
  if (element == Element::float64) {
    py::array_t<double> out = make(double{});
    const double* in = static_cast<const double*>(A.data());
    double* result = out.mutable_data();
    if (count > 0) {
      py::gil_scoped_release unlocked;
      coreCall([&] { liftSinglesToFloor(in, count, result); });
    }
    return std::move(out);
  }
  py::array_t<float> out = make(float{});
  float* result = out.mutable_data();
  if (count > 0) {
    std::memcpy(result, A.data(), count * sizeof(float));
    py::gil_scoped_release unlocked;
    coreCall([&] { liftFloats(result, count); });
  }
  return std::move(out);
}

}  // namespace

PYBIND11_MODULE(_voral, m) {
  m.doc() = "The compiled core of voral; call it through the voral package.";
  m.def("classify", &classify, py::arg("image"), py::arg("N"), py::arg("threshold"),
        "The homogeneity mask of a 2-D float64 or float32 array (see voral.classify).");
  m.def("liftfloor", &liftfloor, py::arg("A"),
        "The floor lift of a contiguous float64 or float32 array (see voral.liftfloor).");
  // voral.statistic(image, N), the block statistic as a float32 image with a
  // NaN border, is bound here once the core's computeBlockStatistic lands in
  // classifier/: the same image checks as classify, a float32 result of the
  // image's shape, the GIL released around the call.
}
