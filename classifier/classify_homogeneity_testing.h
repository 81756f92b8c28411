// For the tests and benchmarks: the classification by a chosen kernel variant.
#pragma once

#include <opencv2/core.hpp>

#include "classifier/block_kernels.h"
#include "engine/row_sink.h"
#include "engine/row_source.h"

// classifyHomogeneity computed by `kernels`.
void classifyHomogeneityWith(RowSource& rows, RowSink& mask, int N, float threshold,
                             uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels);
void classifyHomogeneityWith(RowSource& rows, cv::Mat_<uchar>& mask, int N, float threshold,
                             uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels);
void classifyHomogeneityWith(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                             float threshold, uchar homogeneousValue, uchar heterogeneousValue,
                             const BlockKernels& kernels);
