// The VORAL_classifier MEX call, mask = VORAL_classifier(image, N, threshold),
// with the classification passed in: the product's gateway passes the
// vectorised path, benchmark gateways pass baselines through the same
// argument checks, conversions and error messages.
#pragma once

#include <opencv2/core.hpp>

#include "bridge/array_conversion.h"
#include "bridge/column_major_mask.h"
#include "bridge/column_major_rows.h"
#include "bridge/guarded_call.h"
#include "bridge/scalar_input.h"
#include "classifier/block_call.h"
#include "engine/row_sink.h"
#include "engine/row_source.h"
#include "mex.h"

// The signature of classifyHomogeneity and classifyHomogeneityPlain over
// rows read one at a time.
using ClassifyFunction = void (*)(RowSource&, RowSink&, int, float, uchar, uchar);

namespace classifier_call {

inline const char* const kId = "ToolboxKestro:ZELM:VORAL_classifier";

// Everything after the count checks.
inline void classify(mxArray* plhs[], const mxArray* prhs[], ClassifyFunction classifyImage) {
  const MatrixSize size = checkedDoubleMatrix(prhs[0]);
  const int N = block_call::readBlockSide(prhs[1]);
  double thresholdValue = 0.0;
  const bool thresholdRead = readScalar(prhs[2], thresholdValue);
  const float threshold = static_cast<float>(thresholdValue);
  block_call::requireBlockSide(N, kId);
  if (!thresholdRead) mexErrMsgIdAndTxt(kId, "The parameter 'threshold' is not set correctly");
  block_call::requireImageHoldsBlock(size, N, kId);
  // The image's rows are converted a band at a time as the classification
  // reads them, and the mask's rows go into the result a band at a time as
  // they are decided: no float copy of the whole image, no row-major copy
  // of the whole mask.
  const int rows = static_cast<int>(size.rows), cols = static_cast<int>(size.cols);
  ColumnMajorRows image(mxGetPr(prhs[0]), rows, cols);
  mxArray* result = newUninitLogicalArray(size.rows, size.cols);
  ColumnMajorMask mask(static_cast<uint8_t*>(mxGetData(result)), rows, cols);
  classifyImage(image, mask, N, threshold, 0, 1);
  plhs[0] = result;
}

}  // namespace classifier_call

// The body of mexFunction.
inline void classifierMexCall(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
                              ClassifyFunction classifyImage) {
  using classifier_call::kId;
  block_call::mexCall(nlhs, nrhs, 3, "Three inputs required.", kId,
                      [&] { classifier_call::classify(plhs, prhs, classifyImage); });
}
