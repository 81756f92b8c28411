// The block statistic: for every N-by-N block position of a float image,
// log(mean(x^2)) - mean(log(x^2)) over the block, from the same sums as the
// classification, as the single-precision value S such that the classifier
// with any threshold t marks the position exactly when S >= t.
#pragma once

#include <opencv2/core.hpp>

#include "engine/float_row_sink.h"
#include "engine/row_source.h"

// Fills out (the source's size) with the statistic of every block position,
// written N / 2 rows below and right of the block's top-left corner: the
// largest float t with fl(t + c) <= D, where c = logFloat(N * N) and D is
// the classifier's decision value, log(sumSq) - ((sumLog * 2) / (N * N)) in
// single precision, so that D >= fl(t + c), the classifier's test of
// threshold t, holds exactly when S >= t, for every float t; D = +-inf
// gives +-inf and NaN gives NaN. The border that no position reaches holds
// NaN. Rows are read one at a time, in increasing order but for a few read
// twice, and written one at a time, in increasing order, then finished.
// Computed by the widest kernel variant the processor runs.
// Preconditions: N >= 2, rows.rows >= N, rows.cols >= N.
void computeBlockStatistic(RowSource& rows, FloatRowSink& out, int N);

// The same by the plain kernels, one value at a time: the reference that
// every vector variant reproduces bit for bit.
void computeBlockStatisticPlain(RowSource& rows, FloatRowSink& out, int N);

// The same two over an image, into S (allocated here with the image's size).
void computeBlockStatistic(const cv::Mat_<float>& image, cv::Mat_<float>& S, int N);
void computeBlockStatisticPlain(const cv::Mat_<float>& image, cv::Mat_<float>& S, int N);
