// Reading the scalar parameters of a call: the first element of a non-empty
// numeric, logical or char array, as the host's mxGetScalar gives it.
#pragma once

#include "mex.h"

// True, with value set to the array's first element, when array is a
// non-empty numeric, logical or char array; false for anything else.
bool readScalar(const mxArray* array, double& value);

// The double truncated toward zero to a 32-bit signed integer; NaN, the
// infinities and values whose truncation lies outside that range give
// fallback.
int truncateToInt(double value, int fallback);
