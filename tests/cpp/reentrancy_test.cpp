// The classification and the floor clamp keep no shared state: run from 8
// threads at once on different images, every result equals a single-threaded
// run on the same image.
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "classifier/classify_homogeneity.h"
#include "classify_reference.h"
#include "floorclamp/floor_rule.h"
#include "floorclamp/min_positive_exponent.h"

namespace {

struct Job {
  cv::Mat_<float> image;
  int N;
  float threshold;
  cv::Mat_<uchar> mask;
  cv::Mat_<float> lifted;
};

void run(Job& job) {
  job.mask.create(job.image.rows, job.image.cols);
  classifyHomogeneity(job.image, job.mask, job.N, job.threshold, 0, 1);
  job.lifted = job.image.clone();
  const std::optional<int> e0 = minPositiveExponent(job.lifted);
  if (e0) raiseToFloor(job.lifted, floorValue(clampExponent(*e0)));
}

TEST(Reentrancy, EightThreadsAgreeWithOneThread) {
  constexpr int kThreads = 8;
  std::mt19937 rng(8);
  std::vector<Job> jobs(kThreads), alone(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    const int N = 2 + t;
    jobs[t].image = reference::speckle(150 + 13 * t, 170 + 7 * t, rng, 0.01);
    jobs[t].N = N;
    jobs[t].threshold = reference::medianThreshold(jobs[t].image, N);
    alone[t] = jobs[t];
    alone[t].image = jobs[t].image.clone();
    run(alone[t]);
  }
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&jobs, t] { run(jobs[t]); });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(cv::countNonZero(jobs[t].mask != alone[t].mask), 0) << "thread " << t;
      ASSERT_TRUE(jobs[t].lifted.isContinuous() && alone[t].lifted.isContinuous());
      ASSERT_EQ(std::memcmp(jobs[t].lifted.data, alone[t].lifted.data,
                            jobs[t].lifted.total() * sizeof(float)),
                0)
          << "thread " << t << ": the lifted images differ in some bit";
    }
  }
}

}  // namespace
