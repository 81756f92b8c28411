// B = mex_copy_uninit(A): a new double array of A's size, created without
// clearing and A copied into it in storage order. The least that any MEX
// function returning a new array of A's size pays: the floor under
// liftfloor's time (mex_copy, beside it, clears the array first).
#include <cstring>

#include "bridge/mex_export.h"
#include "mex.h"

MEX_ENTRY_POINT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1 || nlhs != 1 || !mxIsDouble(prhs[0]) || mxIsComplex(prhs[0]) || mxIsSparse(prhs[0]))
    mexErrMsgIdAndTxt("bench:mex_copy_uninit",
                      "B = mex_copy_uninit(A) takes one real full double array.");
  const size_t M = mxGetM(prhs[0]), N = mxGetN(prhs[0]);
  plhs[0] = mxCreateUninitNumericMatrix(M, N, mxDOUBLE_CLASS, mxREAL);
  std::memcpy(mxGetPr(plhs[0]), mxGetPr(prhs[0]), M * N * sizeof(double));
}
