// mask = plain_classifier(image, N, threshold): VORAL_classifier's gateway
// with the plain, one-element-at-a-time classification, the baseline of the
// timings from Octave.
#include "bridge/mex_export.h"
#include "classifier/classifier_call.h"
#include "classifier/classify_homogeneity.h"
#include "mex.h"

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  classifierMexCall(nlhs, plhs, nrhs, prhs, classifyHomogeneityPlain);
}
