// The stand-in host: loads the MEX DLLs from a folder and calls them as a
// host does, with libmx.dll and libmex.dll beside it. Checks that an error
// raised inside a MEX file reaches the host with its identifier and message,
// through the MEX file's own frames and C++ runtime, and that the session
// goes on: calls after the errors still give the documented results.
// Usage: voral_mex_host FOLDER   (exit status 0 when every check holds)
#include "host_api.h"
#include "mex.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Gateway = void (*)(int, mxArray*[], int, const mxArray*[]);
int failures = 0;

void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  if (!ok) ++failures;
}

Gateway load(const std::string& folder, const char* name) {
  const std::string path = folder + "\\" + name + ".mexw64";
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) {
    std::printf("FAIL: cannot load %s (error %lu)\n", path.c_str(), GetLastError());
    return nullptr;
  }
  return reinterpret_cast<Gateway>(reinterpret_cast<void*>(GetProcAddress(module, "mexFunction")));
}

mxArray* matrix(size_t m, size_t n, const std::vector<double>& columnMajor) {
  mxArray* a = mxCreateDoubleMatrix(m, n, mxREAL);
  for (size_t i = 0; i < columnMajor.size(); ++i) mxGetPr(a)[i] = columnMajor[i];
  return a;
}

// Calls a gateway; returns the error that reached the host ("" for none).
std::string call(Gateway gateway, int nlhs, mxArray** plhs, std::vector<mxArray*> inputs,
                 std::string* identifier = nullptr) {
  std::vector<const mxArray*> in(inputs.begin(), inputs.end());
  std::string error;
  try {
    gateway(nlhs, plhs, static_cast<int>(in.size()), in.data());
  } catch (const HostError& e) {
    error = e.what();
    if (identifier) *identifier = e.identifier;
    if (error.empty()) error = "(empty message)";
  } catch (...) {
    error = "(an exception other than the host's error)";
  }
  for (mxArray* a : inputs) mxDestroyArray(a);
  return error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("usage: voral_mex_host FOLDER\n");
    return 2;
  }
  Gateway classifier = load(argv[1], "VORAL_classifier");
  Gateway statistic = load(argv[1], "VORAL_statistic");
  Gateway liftfloor = load(argv[1], "liftfloor");
  if (!classifier || !statistic || !liftfloor) return 1;

  // Errors raised by the gateways' argument checks and by the computation.
  std::string id;
  mxArray* out[1] = {nullptr};
  std::string error = call(classifier, 1, out, {matrix(2, 2, {1, 2, 3, 4})}, &id);
  check(error == "Three inputs required.", "VORAL_classifier with one input: '" + error + "'");
  error = call(
      classifier, 1, out,
      {matrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), mxCreateDoubleScalar(1), mxCreateDoubleScalar(0)},
      &id);
  check(error == "The parameter 'N' is not set correctly" &&
            id == "ToolboxKestro:ZELM:VORAL_classifier",
        "VORAL_classifier with N = 1: '" + error + "' (" + id + ")");
  error = call(classifier, 1, out,
               {matrix(2, 2, {1, 2, 3, 4}), mxCreateDoubleScalar(3), mxCreateDoubleScalar(0)}, &id);
  check(error == "The image is not valid",
        "VORAL_classifier, image smaller than N: '" + error + "'");
  error = call(liftfloor, 1, out, {mxCreateString("text")});
  check(error == "The array must be double", "liftfloor of a char array: '" + error + "'");

  // The session goes on: the documented examples.
  error = call(liftfloor, 1, out, {matrix(2, 2, {0, -3, 0.5, 2})});
  check(error.empty() && mxGetM(out[0]) == 2 && mxGetN(out[0]) == 2,
        "liftfloor([0 0.5; -3 2]) " + error);
  if (error.empty()) {
    const double* b = mxGetPr(out[0]);
    check(b[0] == 0.0625 && b[1] == 0.0625 && b[2] == 0.5 && b[3] == 2,
          "liftfloor([0 0.5; -3 2]) is [0.0625 0.5; 0.0625 2]");
    mxDestroyArray(out[0]);
  }
  error = call(liftfloor, 1, out, {matrix(2, 2, {4, INFINITY, 0, -INFINITY})});
  if (error.empty()) {
    const double* b = mxGetPr(out[0]);
    check(b[0] == 4 && b[1] == INFINITY && b[2] == 1 && b[3] == 1,
          "liftfloor([4 0; Inf -Inf]) is [4 1; Inf 1]");
    mxDestroyArray(out[0]);
  } else {
    check(false, "liftfloor([4 0; Inf -Inf]): " + error);
  }
  // A flat block is homogeneous, the border heterogeneous.
  std::vector<double> flat(8 * 8, 2.0);
  error = call(classifier, 1, out,
               {matrix(8, 8, flat), mxCreateDoubleScalar(3), mxCreateDoubleScalar(0.5)});
  if (error.empty()) {
    const mxLogical* mask = mxGetLogicals(out[0]);
    check(mxIsLogical(out[0]) && mask[0] && !mask[1 + 8 * 1] && mask[7 + 8 * 7],
          "VORAL_classifier on a flat image: border true, inside false");
    mxDestroyArray(out[0]);
  } else {
    check(false, "VORAL_classifier on a flat image: " + error);
  }
  // The statistic: its own count message and identifier; on a flat image
  // single precision, NaN on the border and 0 to within an ulp inside.
  error = call(statistic, 1, out, {matrix(2, 2, {1, 2, 3, 4})}, &id);
  check(error == "Two inputs required." && id == "ToolboxKestro:ZELM:VORAL_statistic",
        "VORAL_statistic with one input: '" + error + "' (" + id + ")");
  error = call(statistic, 1, out, {matrix(8, 8, flat), mxCreateDoubleScalar(3)});
  if (error.empty()) {
    const float* S = static_cast<const float*>(mxGetData(out[0]));
    check(mxIsSingle(out[0]) && mxGetM(out[0]) == 8 && mxGetN(out[0]) == 8 && S[0] != S[0] &&
              S[7 + 8 * 7] != S[7 + 8 * 7] && std::fabs(S[1 + 8 * 1]) < 1e-6f,
          "VORAL_statistic on a flat image: single, border NaN, inside 0");
    mxDestroyArray(out[0]);
  } else {
    check(false, "VORAL_statistic on a flat image: " + error);
  }
  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
