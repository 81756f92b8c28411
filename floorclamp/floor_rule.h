// The floor rule of liftfloor: the clamp exponent derived from the reference
// exponent, the power-of-two floor value, and the in-place clamp.
#pragma once

#include <opencv2/core.hpp>

// max(e0 - 2, min(e0, -24)).
int clampExponent(int e0);

// 2^e worked out in double precision by binary powering, rounded once to
// single precision (2^-150 rounds to +0.0).
float floorValue(int e);

// Raises every element below floor (ordered comparison) to floor.
void raiseToFloor(cv::Mat_<float>& image, float floor);
