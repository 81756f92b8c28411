// Runs the computation of a gateway so that an allocation or OpenCV failure
// inside it comes back as a value instead of escaping mexFunction (which
// would end the host process). The host's own errors, raised by the MEX
// error calls, pass through untouched.
#pragma once

#include <new>

#include <opencv2/core.hpp>

#include "mex.h"

enum class Failure { none, outOfMemory, library };

// Calls body(); its locals are released before the result is returned.
template <class Body>
Failure guardedCall(Body&& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    return Failure::outOfMemory;
  } catch (const cv::Exception& e) {
    return e.code == cv::Error::StsNoMem ? Failure::outOfMemory : Failure::library;
  }
  return Failure::none;
}

// Reports a failure through mexErrMsgIdAndTxt with the function's
// identifier; returns only for Failure::none.
void reportFailure(Failure failure, const char* id);
