// mask = box_filter_classifier(image, N, threshold): VORAL_classifier's
// gateway with the classification by OpenCV's box filter, one thread, the
// baseline of the timings from Octave.
#include "bench/box_filter_classify.h"
#include "bridge/mex_export.h"
#include "classifier/classifier_call.h"
#include "mex.h"

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  classifierMexCall(nlhs, plhs, nrhs, prhs, classifyWithBoxFilter);
}
