// The homogeneity classification: for every N-by-N block position of a float
// image, compares the log-ratio of the arithmetic to the geometric mean of
// the squared values with a threshold and writes the decision into a mask.
#pragma once

#include <opencv2/core.hpp>

#include "engine/row_sink.h"
#include "engine/row_source.h"

// Fills mask (allocated by the caller with the image's size) with
// homogeneousValue or heterogeneousValue for every block position, written
// N / 2 rows below and right of the block's top-left corner; the border that
// no position reaches holds heterogeneousValue. Computed by the widest
// kernel variant the processor runs.
// Preconditions: N >= 2, image.rows >= N, image.cols >= N.
void classifyHomogeneity(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                         float threshold, uchar homogeneousValue, uchar heterogeneousValue);

// The same by the plain kernels, one value at a time: the reference that
// every vector variant reproduces byte for byte, and the benchmarks' baseline.
void classifyHomogeneityPlain(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                              float threshold, uchar homogeneousValue, uchar heterogeneousValue);

// The same two over rows read one at a time, in increasing order but for a
// few rows read twice, into mask rows written one at a time, in increasing
// order (neither the image nor the mask need exist whole); the sink has the
// source's size, and every one of its rows is written, then finished.
void classifyHomogeneity(RowSource& rows, RowSink& mask, int N, float threshold,
                         uchar homogeneousValue, uchar heterogeneousValue);
void classifyHomogeneityPlain(RowSource& rows, RowSink& mask, int N, float threshold,
                              uchar homogeneousValue, uchar heterogeneousValue);

// N * N formed without overflow and rounded once to single precision.
float blockArea(int N);
