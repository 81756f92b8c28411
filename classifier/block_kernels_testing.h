// For the tests: the fast logarithm with which the vector decisions settle
// the positions away from the limit, as a family of its own, so that its
// accuracy is measured for every variant. Valid for normal positive finite x.
#pragma once

#include <vector>

#include "engine/simd_dispatch.h"

struct ApproxLogKernels {
  const char* name;
  // out[k] = the fast logarithm of in[k], for k < count.
  void (*approxLog)(const float* in, float* out, int count);
};
VORAL_SIMD_DECLARE_FAMILY(ApproxLogKernels)

// Every vector variant this processor runs, widest first (the plain entry,
// last, is the correctly rounded logarithm).
std::vector<ApproxLogKernels> runnableApproxLogKernels();
