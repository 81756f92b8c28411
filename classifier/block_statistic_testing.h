// For the tests and benchmarks: the block statistic by a chosen kernel
// variant.
#pragma once

#include <opencv2/core.hpp>

#include "classifier/block_kernels.h"
#include "engine/float_row_sink.h"
#include "engine/row_source.h"

// computeBlockStatistic computed by `kernels`.
void computeBlockStatisticWith(RowSource& rows, FloatRowSink& out, int N,
                               const BlockKernels& kernels);
void computeBlockStatisticWith(const cv::Mat_<float>& image, cv::Mat_<float>& S, int N,
                               const BlockKernels& kernels);
