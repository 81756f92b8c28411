// Entry point of the VORAL_statistic MEX function:
//   S = VORAL_statistic(image, N)
#include "bridge/array_conversion.h"
#include "bridge/column_major_floats.h"
#include "bridge/column_major_rows.h"
#include "bridge/mex_export.h"
#include "classifier/block_call.h"
#include "classifier/block_statistic.h"
#include "mex.h"

namespace {

const char* const kId = "ToolboxKestro:ZELM:VORAL_statistic";

// Everything after the count checks, with VORAL_classifier's checks and
// messages. The image's rows are converted a band at a time as they are
// read, and S's rows go into the result a band at a time as they are
// computed: no float copy of the whole image, no row-major copy of S.
void statistic(mxArray* plhs[], const mxArray* prhs[]) {
  const MatrixSize size = checkedDoubleMatrix(prhs[0]);
  const int N = block_call::readBlockSide(prhs[1]);
  block_call::requireBlockSide(N, kId);
  block_call::requireImageHoldsBlock(size, N, kId);
  const int rows = static_cast<int>(size.rows), cols = static_cast<int>(size.cols);
  ColumnMajorRows image(mxGetPr(prhs[0]), rows, cols);
  mxArray* result = newUninitSingleArray(size.rows, size.cols);
  ColumnMajorFloats S(static_cast<float*>(mxGetData(result)), rows, cols);
  computeBlockStatistic(image, S, N);
  plhs[0] = result;
}

}  // namespace

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  block_call::mexCall(nlhs, nrhs, 2, "Two inputs required.", kId, [&] { statistic(plhs, prhs); });
}
