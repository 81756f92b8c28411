#include "bridge/scalar_input.h"

bool readScalar(const mxArray* array, double& value) {
  if (mxIsEmpty(array)) return false;
  if (!mxIsNumeric(array) && !mxIsLogical(array) && !mxIsChar(array)) return false;
  value = mxGetScalar(array);
  return true;
}

int truncateToInt(double value, int fallback) {
  // Written so that NaN fails both comparisons.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return fallback;
  return static_cast<int>(value);
}
