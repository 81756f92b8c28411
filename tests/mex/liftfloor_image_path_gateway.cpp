// B = liftfloor_image_path(A): liftfloor computed the way it was before its
// two passes over the host's doubles: A converted to a row-major float image,
// the exponent of its smallest positive element, the image raised in place
// and converted back. The Octave tests hold liftfloor to it bit for bit.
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
