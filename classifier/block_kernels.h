// Vectorised kernels of the classification: the logarithm of a row, the two
// block sums of a run of adjacent block positions, and their decisions. One
// kernel source is compiled for several instruction sets; the widest one the
// processor has is chosen at run time. Every variant gives exactly the
// results of the plain path.
#pragma once

#include "engine/float_semantics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// out[k] = the logarithm of in[k], for k < count (in and out do not overlap).
using LogRowFn = void (*)(const float* in, float* out, int count);

// sumSq[k] and sumLog[k], for the `count` positions k = 0, 1, ..., are the
// single-precision sums of the N-by-N blocks whose top-left elements are
// sq[k] and lg[k]: rows `stride` floats apart, added row by row, left to
// right, each from 0, exactly as a scalar loop would.
using BlockSumsFn = void (*)(const float* sq, const float* lg, size_t stride, int N, int count,
                             float* sumSq, float* sumLog);

// out[k] = heterogeneous when log(sumSq[k]) - ((sumLog[k] * 2) / N2) >= limit,
// homogeneous otherwise (NaN included), for k < count.
using DecideFn = void (*)(const float* sumSq, const float* sumLog, int count, float N2, float limit,
                          uint8_t homogeneous, uint8_t heterogeneous, uint8_t* out);

struct BlockKernels {
  const char* name;
  LogRowFn logRow;
  BlockSumsFn sums;
  DecideFn decide;
};

// The widest variant this processor runs.
const BlockKernels& bestBlockKernels();

// Every variant this processor runs, widest first (for tests and benchmarks).
std::vector<BlockKernels> supportedBlockKernels();

// The fast logarithm the decisions use to settle positions away from the
// limit; exposed for its accuracy test. Valid for normal positive finite x.
float approxLog(float x);
