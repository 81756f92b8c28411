// logFloat: the natural logarithm of a float, correctly rounded (the float
// nearest to ln x) for every input, with the same bits on every compiler and
// processor. The vector forms are in log_float_simd.h.
#pragma once

#include "engine/float_semantics.h"

// ln x rounded to nearest: -inf for +-0, +inf for +inf, the quiet NaN 0x7fc00000
// for NaN and for every negative x (also -inf), +0 for 1. Subnormal inputs are
// exact inputs like any other, also with subnormals flushed to zero (FTZ/DAZ):
// no step does arithmetic on a subnormal. Assumes the default rounding mode
// (to nearest) of the floating-point environment.
float logFloat(float x);

// Whether logFloat(x) decides x on its exact path (its double result lies near
// a float rounding midpoint); for the tests and the exhaustive check.
bool logFloatTakesExactPath(float x);
