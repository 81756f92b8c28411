#include "classifier/classify_homogeneity.h"

// The literal path: every block summed through its views one element at a
// time. It is the reference the vectorised path is held to, and the
// baseline of the benchmarks.

#include <cmath>
#include <cstdint>

#include "engine/element_ops.h"
#include "engine/log_float.h"
#include "engine/sliding_block_window.h"

void classifyHomogeneityPlain(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                              float threshold, uchar homogeneousValue, uchar heterogeneousValue) {
  const LogOp logOp;
  const SquareOp squareOp;
  SlidingBlockWindow<LogOp> logWindow(image, logOp, N);
  SlidingBlockWindow<SquareOp> squareWindow(image, squareOp, N);

  const int halfN = N / 2;
  const float N2 = blockArea(N);
  const float limit = threshold + logFloat(N2);

  static_cast<cv::Mat&>(mask) = cv::Scalar(static_cast<double>(heterogeneousValue), 0, 0, 0);

  for (int i = 0; i < logWindow.outRows; ++i) {
    logWindow.advance(i);
    squareWindow.advance(i);
    uchar* maskRow = mask[i + halfN] + halfN;
    for (int j = 0; j < logWindow.outCols; ++j) {
      const cv::Mat_<float>& S = squareWindow.block(i, j);
      const cv::Mat_<float>& L = logWindow.block(i, j);
      float sumSq = 0.0f;
      float sumLog = 0.0f;
      for (int r = 0; r < S.rows; ++r) {
        const float* sRow = S[r];
        const float* lRow = L[r];
        for (int c = 0; c < S.cols; ++c) {
          sumSq += sRow[c];
          sumLog += lRow[c];
        }
      }
      const float D = logFloat(sumSq) - ((sumLog * 2.0f) / N2);
      maskRow[j] = (D >= limit) ? heterogeneousValue : homogeneousValue;
    }
  }
}
