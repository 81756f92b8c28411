// Entry point of the liftfloor MEX function:  B = liftfloor(A)
#include <optional>

#include <opencv2/core.hpp>

#include "bridge/array_conversion.h"
#include "bridge/mex_export.h"
#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"
#include "mex.h"

namespace {

const char* const kId = "ToolboxKestro:ZELM:liftfloor";

enum class Failure { none, outOfMemory, library };

Failure lift(mxArray* plhs[], const mxArray* prhs[]) {
  cv::Mat_<float> image;
  try {
    floatImageFromArray(prhs[0], image);
    if (image.empty()) {
      // Keep the caller's shape (3x0 stays 3x0).
      plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
      return Failure::none;
    }
    const std::optional<int> e0 = minPositiveExponent(image);
    if (e0) raiseToFloor(image, floorValue(clampExponent(*e0)));
    plhs[0] = doubleArrayFromImage(image);
    image.release();
  } catch (const std::bad_alloc&) {
    return Failure::outOfMemory;
  } catch (const cv::Exception&) {
    return Failure::library;
  }
  return Failure::none;
}

}  // namespace

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1) mexErrMsgIdAndTxt(kId, "One input required.");
  if (nlhs != 1) mexErrMsgIdAndTxt(kId, "One output required.");
  switch (lift(plhs, prhs)) {
    case Failure::none:
      return;
    case Failure::outOfMemory:
      mexErrMsgIdAndTxt(kId, "Out of memory: the array is too large.");
      return;
    case Failure::library:
      mexErrMsgIdAndTxt(kId, "The array could not be processed (OpenCV error).");
      return;
  }
}
