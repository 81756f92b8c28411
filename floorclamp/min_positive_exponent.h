// The binary exponent of the smallest positive element, the reference from
// which the floor clamp derives its floor value: of a float image, or of the
// single-precision values of the host's doubles read in storage order.
#pragma once

#include "engine/float_semantics.h"

#include <cstddef>
#include <optional>

#include <opencv2/core.hpp>

// The smallest positive element of image. NaN is never taken; -0.0 is not
// positive. Returns +inf when the image holds no finite positive element.
float smallestPositive(const cv::Mat_<float>& image);

// The smallest positive value among float(data[k]), k < count: the same value
// smallestPositive gives for an image of those floats, found in one pass over
// the doubles without forming the floats.
float smallestPositiveSingle(const double* data, size_t count);

// The logarithm the exponent is taken with, in single precision (the
// correctly rounded logFloat): the one call of a logarithm in the floor
// clamp, for both paths.
float exponentLog(float m);

// floor(exponentLog(m) / ln 2), ln 2 and the quotient in double precision, for a
// finite positive m; empty for +inf (no finite positive element).
std::optional<int> binaryExponentOf(float m);

// binaryExponentOf(smallestPositive(image)).
std::optional<int> minPositiveExponent(const cv::Mat_<float>& image);
