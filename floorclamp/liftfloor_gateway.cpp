// Entry point of the liftfloor MEX function:  B = liftfloor(A)
#include <optional>

#include <opencv2/core.hpp>

#include "bridge/array_conversion.h"
#include "bridge/guarded_call.h"
#include "bridge/mex_export.h"
#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"
#include "mex.h"

namespace {

const char* const kId = "ToolboxKestro:ZELM:liftfloor";

void lift(mxArray* plhs[], const mxArray* prhs[]) {
  cv::Mat_<float> image;
  floatImageFromArray(prhs[0], image);
  if (image.empty()) {
    // An empty array keeps its own shape (3x0 stays 3x0).
    plhs[0] = mxCreateDoubleMatrix(mxGetM(prhs[0]), mxGetN(prhs[0]), mxREAL);
    return;
  }
  const std::optional<int> e0 = minPositiveExponent(image);
  if (e0) raiseToFloor(image, floorValue(clampExponent(*e0)));
  plhs[0] = doubleArrayFromImage(image);
}

}  // namespace

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1) mexErrMsgIdAndTxt(kId, "One input required.");
  if (nlhs != 1) mexErrMsgIdAndTxt(kId, "One output required.");
  reportFailure(guardedCall([&] { lift(plhs, prhs); }), kId);
}
