// The kernels of the classification, as one table per variant: the
// logarithm of a row, the two block sums of a run of adjacent block
// positions, and their decisions. The plain variant computes one value at a
// time and is both the portable fallback and the reference; the vector
// variants, one kernel source compiled for each target of
// engine/simd_targets.h, give exactly its results. The widest variant the
// processor runs is chosen once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/float_semantics.h"
#include "engine/simd_dispatch.h"

// out[k] = the logarithm of in[k], for k < count (in and out do not overlap).
using LogRowFn = void (*)(const float* in, float* out, int count);

// sumSq[k] and sumLog[k], for the `count` positions k = 0, 1, ..., are the
// single-precision sums of the N-by-N blocks whose top-left elements are
// sq[k] and lg[k]: rows `stride` floats apart, added row by row, left to
// right, each from 0, exactly as a scalar loop would. Reads count + N - 1
// values of each of the N rows.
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
VORAL_SIMD_DECLARE_FAMILY(BlockKernels)

// One value at a time, in the plain order.
const BlockKernels& plainBlockKernels();

// The widest variant this processor runs.
const BlockKernels& bestBlockKernels();

// Every variant this processor runs, widest first, the plain one last.
std::vector<BlockKernels> runnableBlockKernels();
