// Entry point of the VORAL_classifier MEX function:
//   mask = VORAL_classifier(image, N, threshold)
#include <opencv2/core.hpp>

#include "bridge/array_conversion.h"
#include "bridge/mex_export.h"
#include "bridge/scalar_input.h"
#include "classifier/classify_homogeneity.h"
#include "mex.h"

namespace {

const char* const kId = "ToolboxKestro:ZELM:VORAL_classifier";

enum class Failure { none, outOfMemory, library };

// Everything after the count checks. Argument errors end the call through
// the host's error functions; the only failures returned are those of the
// computation itself, reported by the caller once the images are gone.
Failure classify(mxArray* plhs[], const mxArray* prhs[]) {
  cv::Mat_<float> image;
  cv::Mat_<uchar> mask;
  try {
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
  } catch (const std::bad_alloc&) {
    return Failure::outOfMemory;
  } catch (const cv::Exception&) {
    return Failure::library;
  }
  return Failure::none;
}

}  // namespace

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) mexErrMsgIdAndTxt(kId, "Three inputs required.");
  if (nlhs != 1) mexErrMsgIdAndTxt(kId, "One output required.");
  switch (classify(plhs, prhs)) {
    case Failure::none:
      return;
    case Failure::outOfMemory:
      mexErrMsgIdAndTxt(kId, "Out of memory: the image is too large to classify.");
      return;
    case Failure::library:
      mexErrMsgIdAndTxt(kId, "The image could not be classified (OpenCV error).");
      return;
  }
}
