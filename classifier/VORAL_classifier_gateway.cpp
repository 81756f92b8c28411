// Entry point of the VORAL_classifier MEX function:
//   mask = VORAL_classifier(image, N, threshold)
#include "bridge/mex_export.h"
#include "classifier/classifier_call.h"
#include "classifier/classify_homogeneity.h"
#include "mex.h"

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The overload without a kernel argument uses the best variant of this processor.
  classifierMexCall(nlhs, plhs, nrhs, prhs, classifyHomogeneity);
}
