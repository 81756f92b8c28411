// The classification written the way an OpenCV user would write it, the
// baseline of the benchmarks: block sums of x^2 and of log(x^2) by
// cv::boxFilter (running sums, unnormalised), the logarithms by cv::log, the
// decision by matrix expressions, on one thread. Sums in another order than
// the plain path, so decisions near the threshold may differ.
#pragma once

#include <opencv2/core.hpp>

#include "engine/row_sink.h"
#include "engine/row_source.h"

// Same arguments and preconditions as classifyHomogeneity.
void classifyWithBoxFilter(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                           float threshold, uchar homogeneousValue, uchar heterogeneousValue);

// The same over rows read one at a time into mask rows written one at a
// time: the rows are gathered into a whole image first, which the box
// filter needs, and the whole mask is then handed out row by row.
void classifyWithBoxFilter(RowSource& rows, RowSink& mask, int N, float threshold,
                           uchar homogeneousValue, uchar heterogeneousValue);
