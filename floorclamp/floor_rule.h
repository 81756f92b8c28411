// The floor rule of liftfloor: the clamp exponent derived from the reference
// exponent, the power-of-two floor value, and the clamp (in place on a float
// image, or from the host's doubles straight into a double output).
#pragma once

#include "engine/float_semantics.h"

#include <cstddef>

#include <opencv2/core.hpp>

// max(e0 - 2, min(e0, -24)).
int clampExponent(int e0);

// 2^e worked out in double precision by binary powering, rounded once to
// single precision (2^-150 rounds to +0.0).
float floorValue(int e);

// Raises every element below floor (ordered comparison) to floor.
void raiseToFloor(cv::Mat_<float>& image, float floor);

// out[k] = double(max(floor, float(in[k]))) for k < count, with raiseToFloor's
// comparison: what converting to single precision, raising to floor and
// widening back give, in one pass. A floor of -inf raises nothing. in and
// out do not overlap.
void raiseSinglesToFloor(const double* in, size_t count, float floor, double* out);
