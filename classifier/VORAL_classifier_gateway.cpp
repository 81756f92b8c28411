// Entry point of the VORAL_classifier MEX function:
//   mask = VORAL_classifier(image, N, threshold)
#include <opencv2/core.hpp>

#include "bridge/array_conversion.h"
#include "bridge/guarded_call.h"
#include "bridge/mex_export.h"
#include "bridge/scalar_input.h"
#include "classifier/classify_homogeneity.h"
#include "mex.h"

namespace {

const char* const kId = "ToolboxKestro:ZELM:VORAL_classifier";

// Everything after the count checks. Argument errors end the call through
// the host's error functions, releasing the images on the way.
void classify(mxArray* plhs[], const mxArray* prhs[]) {
  cv::Mat_<float> image;
  cv::Mat_<uchar> mask;
  floatImageFromArray(prhs[0], image);
  double nValue = 0.0;
  const bool nRead = readScalar(prhs[1], nValue);
  double thresholdValue = 0.0;
  const bool thresholdRead = readScalar(prhs[2], thresholdValue);
  const int N = nRead ? truncateToInt(nValue, 0) : 0;
  const float threshold = static_cast<float>(thresholdValue);
  if (N < 2) mexErrMsgIdAndTxt(kId, "The parameter 'N' is not set correctly");
  if (!thresholdRead) mexErrMsgIdAndTxt(kId, "The parameter 'threshold' is not set correctly");
  if (image.rows < N) mexErrMsgIdAndTxt(kId, "The image is not valid");
  if (image.cols < N) mexErrMsgIdAndTxt(kId, "The image is not valid");
  mask.create(image.rows, image.cols);
  classifyHomogeneity(image, mask, N, threshold, 0, 1);
  plhs[0] = logicalArrayFromMask(mask);
}

}  // namespace

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) mexErrMsgIdAndTxt(kId, "Three inputs required.");
  if (nlhs != 1) mexErrMsgIdAndTxt(kId, "One output required.");
  reportFailure(guardedCall([&] { classify(plhs, prhs); }), kId);
}
