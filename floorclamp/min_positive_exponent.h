// The binary exponent of the smallest positive element of a float image,
// the reference from which the floor clamp derives its floor value.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

// The smallest positive element of image. NaN is never taken; -0.0 is not
// positive. Returns +inf when the image holds no finite positive element.
float smallestPositive(const cv::Mat_<float>& image);

// floor(logf(m) / log(2.0)) for the smallest positive element m, the
// logarithm in single precision and the quotient in double precision. Empty
// when the image holds no finite positive element.
std::optional<int> minPositiveExponent(const cv::Mat_<float>& image);
