// The VORAL_classifier MEX call, mask = VORAL_classifier(image, N, threshold),
// with the classification passed in: the product's gateway passes the
// vectorised path, benchmark gateways pass baselines through the same
// argument checks, conversions and error messages.
#pragma once

#include <opencv2/core.hpp>

#include "bridge/array_conversion.h"
#include "bridge/guarded_call.h"
#include "bridge/scalar_input.h"
#include "mex.h"

// The signature of classifyHomogeneity and classifyHomogeneityPlain.
using ClassifyFunction = void (*)(const cv::Mat_<float>&, cv::Mat_<uchar>&, int, float, uchar,
                                  uchar);

namespace classifier_call {

inline const char* const kId = "ToolboxKestro:ZELM:VORAL_classifier";

// Everything after the count checks. Argument errors end the call through
// the host's error functions, releasing the images on the way.
inline void classify(mxArray* plhs[], const mxArray* prhs[], ClassifyFunction classifyImage) {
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
  classifyImage(image, mask, N, threshold, 0, 1);
  plhs[0] = logicalArrayFromMask(mask);
}

}  // namespace classifier_call

// The body of mexFunction: the count checks, then the classification
// guarded so that a failed allocation comes back as an error.
inline void classifierMexCall(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                              ClassifyFunction classifyImage) {
  using classifier_call::kId;
  if (nrhs != 3) mexErrMsgIdAndTxt(kId, "Three inputs required.");
  if (nlhs != 1) mexErrMsgIdAndTxt(kId, "One output required.");
  reportFailure(guardedCall([&] { classifier_call::classify(plhs, prhs, classifyImage); }), kId);
}
