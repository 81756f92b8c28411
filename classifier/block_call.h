// What the MEX calls of the block functions share (VORAL_classifier and
// VORAL_statistic): the checks of the image and of the block side N, with
// the function's own identifier, and the body of mexFunction: the count
// checks, then the computation guarded so that a failed allocation comes
// back as an error.
#pragma once

#include <cstddef>

#include "bridge/array_conversion.h"
#include "bridge/guarded_call.h"
#include "bridge/scalar_input.h"
#include "mex.h"

namespace block_call {

// N as the call reads it: the first element truncated toward zero, 0 when
// the argument is not a number (refused by requireBlockSide).
inline int readBlockSide(const mxArray* array) {
  double value = 0.0;
  return readScalar(array, value) ? truncateToInt(value, 0) : 0;
}

inline void requireBlockSide(int N, const char* id) {
  if (N < 2) mexErrMsgIdAndTxt(id, "The parameter 'N' is not set correctly");
}

// The image must hold at least one block.
inline void requireImageHoldsBlock(const MatrixSize& size, int N, const char* id) {
  if (size.rows < static_cast<size_t>(N)) mexErrMsgIdAndTxt(id, "The image is not valid");
  if (size.cols < static_cast<size_t>(N)) mexErrMsgIdAndTxt(id, "The image is not valid");
}

// The body of mexFunction: exactly `inputs` inputs (else inputsMessage) and
// one output, then body() guarded. Argument errors end the call through
// the host's error functions, releasing the images on the way.
template <class Body>
void mexCall(int nlhs, int nrhs, int inputs, const char* inputsMessage, const char* id,
             Body&& body) {
  if (nrhs != inputs) mexErrMsgIdAndTxt(id, inputsMessage);
  if (nlhs != 1) mexErrMsgIdAndTxt(id, "One output required.");
  reportFailure(guardedCall(body), id);
}

}  // namespace block_call
