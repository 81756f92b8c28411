#include "bench/box_filter_classify.h"

#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "classifier/classify_homogeneity.h"

void classifyWithBoxFilter(const cv::Mat_<float>& image, cv::Mat_<uchar>& mask, int N,
                           float threshold, uchar homogeneousValue, uchar heterogeneousValue) {
  cv::setNumThreads(1);
  const float N2 = blockArea(N);
  const float limit = threshold + std::log(N2);

  cv::Mat squares = image.mul(image);
  cv::Mat logSquares;
  cv::log(squares, logSquares);
  // With the anchor at the top-left corner, sums(i, j) is the sum of the block
  // whose top-left element is (i, j); only the positions of whole blocks are used.
  cv::Mat sumSq, sumLog;
  cv::boxFilter(squares, sumSq, CV_32F, cv::Size(N, N), cv::Point(0, 0), false,
                cv::BORDER_REPLICATE);
  cv::boxFilter(logSquares, sumLog, CV_32F, cv::Size(N, N), cv::Point(0, 0), false,
                cv::BORDER_REPLICATE);
  const cv::Rect positions(0, 0, image.cols - N + 1, image.rows - N + 1);
  cv::Mat logSumSq;
  cv::log(sumSq(positions), logSumSq);
  const cv::Mat statistic = logSumSq - sumLog(positions) * (1.0 / N2);
  const cv::Mat heterogeneous = statistic >= limit;

  mask.setTo(heterogeneousValue);
  cv::Mat target = mask(positions + cv::Point(N / 2, N / 2));
  target.setTo(homogeneousValue);
  target.setTo(heterogeneousValue, heterogeneous);
}

void classifyWithBoxFilter(RowSource& rows, RowSink& mask, int N, float threshold,
                           uchar homogeneousValue, uchar heterogeneousValue) {
  cv::Mat_<float> image(rows.rows, rows.cols);
  for (int r = 0; r < rows.rows; ++r)
    std::memcpy(image[r], rows.row(r), sizeof(float) * static_cast<size_t>(rows.cols));
  cv::Mat_<uchar> whole(mask.rows, mask.cols);
  classifyWithBoxFilter(image, whole, N, threshold, homogeneousValue, heterogeneousValue);
  for (int r = 0; r < mask.rows; ++r)
    std::memcpy(mask.row(r), whole[r], static_cast<size_t>(mask.cols));
  mask.finish();
}
