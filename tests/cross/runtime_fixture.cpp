// A MEX gateway that needs each part of MinGW-w64's C++ runtime, as the
// real MEX files do: libstdc++ (strings, exceptions, std::thread), libgcc
// (the unwinder) and, in the posix thread model, winpthread (a mutex, the
// thread). For tests/cross/check_mingw_runtime.sh, which links it as each
// host's mex links a MEX file.
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "mex.h"

namespace {

std::mutex calls;

std::string repeated(int count) {
  if (count < 0) {
    throw std::invalid_argument("a negative count: " + std::to_string(count));
  }
  return std::string(static_cast<std::size_t>(count), 'x');
}

}  // namespace

extern "C" VORAL_MEX_DECL_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                                  const mxArray* prhs[]) {
  (void)nlhs;
  (void)prhs;
  std::lock_guard<std::mutex> hold(calls);
  std::size_t length = 0;
  std::thread worker([&length, nrhs] {
    try {
      length = repeated(nrhs - 1).size();
    } catch (const std::exception& e) {
      mexPrintf("%s\n", e.what());
    }
  });
  worker.join();
  plhs[0] = mxCreateDoubleScalar(static_cast<double>(length));
}
