// B = mex_copy(A): the cheapest MEX function that returns a new double array
// of A's size (A copied in storage order). Timing it shows what the host
// charges for handing a new array back, the floor under liftfloor's time.
#include <cstring>

#include "bridge/mex_export.h"
#include "mex.h"

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1 || nlhs != 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0]) || mxIsSparse(prhs[0]))
    mexErrMsgIdAndTxt("bench:mex_copy", "B = mex_copy(A) takes one real full double array.");
  const size_t M = mxGetM(prhs[0]), N = mxGetN(prhs[0]);
  plhs[0] = mxCreateDoubleMatrix(M, N, mxREAL);
  std::memcpy(mxGetPr(plhs[0]), mxGetPr(prhs[0]), M * N * sizeof(double));
}
