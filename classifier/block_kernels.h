// The kernels of the classification, as one table per variant: the
// logarithm of a row, the interleaving of a row's runs of block positions
// (interleaved_runs.h), the two block sums of every position of a run from
// its interleaved rows, their decisions or their statistics, and either put
// back in the row's order. The plain variant has one lane, computes one value at a time
// and is both the portable fallback and the reference; the vector variants,
// one kernel source compiled for each target of engine/simd_targets.h, give
// exactly its results. The widest variant the processor runs is chosen once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/float_semantics.h"
#include "engine/simd_dispatch.h"

// out[k] = the logarithm of in[k], for k < count (in and out do not overlap).
using LogRowFn = void (*)(const float* in, float* out, int count);

// block[u * L + k] = v(row[laneStart(k, count, P) + u]) for every lane k < L
// and u < P + N - 1, v(x) = x * x when `square`, x otherwise: the interleaved
// block of a run of `count` positions whose first value is row[0] (L is the
// variant's lane count; row holds count + N - 1 values).
using InterleaveFn = void (*)(const float* row, int count, int P, int N, bool square, float* block);

// sumSq[t * L + k] and sumLog[t * L + k], for t < P and every lane k, are the
// single-precision sums of the N-by-N blocks at position t of lane k: the
// interleaved blocks of N rows, `stride` floats apart, in sq and lg; added
// row by row, left to right, each from 0, exactly as a scalar loop over the
// plain rows would. With one lane, sq and lg are plain rows and P the
// run's length.
using BlockSumsFn = void (*)(const float* sq, const float* lg, size_t stride, int N, int P,
                             float* sumSq, float* sumLog);

// out[k] = heterogeneous when log(sumSq[k]) - ((sumLog[k] * 2) / N2) >= limit,
// homogeneous otherwise (NaN included), for k < count.
using DecideFn = void (*)(const float* sumSq, const float* sumLog, int count, float N2, float limit,
                          uint8_t homogeneous, uint8_t heterogeneous, uint8_t* out);

// out[laneStart(k, count, P) + t] = in[t * L + k] for t < P and every lane k:
// a run's decisions back in the row's order.
using DeinterleaveFn = void (*)(const uint8_t* in, int count, int P, uint8_t* out);

// out[k] = the block statistic of sumSq[k] and sumLog[k] (statistic_rule.h):
// the largest float t with fl(t + c) <= log(sumSq[k]) - ((sumLog[k] * 2) / N2),
// for k < count; c = logFloat(N2).
using StatisticFn = void (*)(const float* sumSq, const float* sumLog, int count, float N2, float c,
                             float* out);

// out[laneStart(k, count, P) + t] = in[t * L + k] for t < P and every lane k:
// a run's statistics back in the row's order.
using DeinterleaveFloatsFn = void (*)(const float* in, int count, int P, float* out);

struct BlockKernels {
  const char* name;
  int lanes;  // L of the interleaved layout; 1 for the plain variant
  LogRowFn logRow;
  InterleaveFn interleave;
  BlockSumsFn sums;
  DecideFn decide;
  DeinterleaveFn deinterleave;
  StatisticFn statistic;
  DeinterleaveFloatsFn deinterleaveFloats;
};
VORAL_SIMD_DECLARE_FAMILY(BlockKernels)

// One value at a time, in the plain order.
const BlockKernels& plainBlockKernels();

// The widest variant this processor runs.
const BlockKernels& bestBlockKernels();

// Every variant this processor runs, widest first, the plain one last.
std::vector<BlockKernels> runnableBlockKernels();
