// The block statistic: its rule against a search over the floats, every
// kernel variant against the plain path bit for bit (NaN as NaN), the
// identity with the classifier's decisions for any threshold, the NaN
// border, reads and writes that stay inside their rows, and a golden hash.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "classifier/block_kernels.h"
#include "classifier/block_statistic.h"
#include "classifier/block_statistic_testing.h"
#include "classifier/classify_homogeneity.h"
#include "classifier/classify_homogeneity_testing.h"
#include "classifier/interleaved_runs.h"
#include "classifier/statistic_rule.h"
#include "classify_reference.h"
#include "engine/log_float.h"
#include "guarded_buffer.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t bitsOf(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
float fromBits(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// The same bits, or both NaN (the payload of a NaN made from two NaN
// operands depends on the order the compiler gives them).
bool sameValue(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

// The floats in increasing order as integers: -inf .. -0 +0 .. +inf.
int64_t orderOf(float x) {
  const uint32_t b = bitsOf(x);
  return b >> 31 ? -static_cast<int64_t>(b & 0x7FFFFFFFu) - 1 : static_cast<int64_t>(b);
}
float fromOrder(int64_t k) {
  return k < 0 ? fromBits(static_cast<uint32_t>(-(k + 1)) | 0x80000000u)
               : fromBits(static_cast<uint32_t>(k));
}

// The largest float t with fl(t + c) <= D, by bisection over every float
// from -inf to +inf (the test is monotone in t); NaN when none holds.
float largestBelow(float D, float c) {
  int64_t lo = orderOf(-kInf), hi = orderOf(kInf);
  auto holds = [&](int64_t k) { return fromOrder(k) + c <= D; };
  if (!holds(lo)) return kNaN;
  if (holds(hi)) return kInf;
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    (holds(mid) ? lo : hi) = mid;
  }
  return fromOrder(lo);
}

float ulpAbove(float x) {
  const float a = std::fabs(x);
  return std::nextafter(a, kInf) - a;
}

// Decision values: random bits, values near c and around zero, the
// extremes of the range and the specials.
std::vector<float> decisionValues(float c, std::mt19937& rng) {
  std::vector<float> D = {
      0.0f,    -0.0f,    FLT_MIN, -FLT_MIN, FLT_MIN / 8,  -FLT_MIN / 8,
      FLT_MAX, -FLT_MAX, c,       -c,       2 * c,        c / 2,
      kInf,    -kInf,    kNaN,    1.0f,     fromBits(1u), fromBits(0x80000001u)};
  for (int k = 0; k < 3000; ++k) {
    D.push_back(fromBits(static_cast<uint32_t>(rng())));
    D.push_back(c + std::ldexp(static_cast<float>(static_cast<int32_t>(rng())),
                               -31 - static_cast<int>(rng() % 40)));
    D.push_back(std::ldexp(static_cast<float>(static_cast<int32_t>(rng())),
                           -31 - static_cast<int>(rng() % 140)));
  }
  for (float d : std::vector<float>(D)) {
    if (!std::isfinite(d)) continue;
    D.push_back(std::nextafter(d, kInf));
    D.push_back(std::nextafter(d, -kInf));
  }
  return D;
}

TEST(StatisticRule, NextFloatStepsAsNextafter) {
  const float values[] = {0.0f,         -0.0f,
                          fromBits(1u), fromBits(0x80000001u),
                          FLT_MIN,      -FLT_MIN,
                          FLT_MAX,      -FLT_MAX,
                          1.0f,         -1.0f,
                          0.75f,        -3.5e-40f,
                          8388608.0f,   fromBits(0x007FFFFFu)};
  for (float x : values) {
    EXPECT_EQ(bitsOf(nextFloatUp(x)), bitsOf(std::nextafter(x, kInf))) << x;
    EXPECT_EQ(bitsOf(nextFloatDown(x)), bitsOf(std::nextafter(x, -kInf))) << x;
  }
}

// The rule gives the largest float whose sum with c rounds to at most D,
// for the c of block sides from 2 to 46340; and it stays within half an
// ulp of D, or one of S, of D - c rounded (what the help states).
TEST(StatisticRule, LargestFloatWhoseTestHolds) {
  std::mt19937 rng(5);
  for (int N : {2, 3, 7, 11, 64, 1000, 46340}) {
    const float c = logFloat(blockArea(N));
    for (float D : decisionValues(c, rng)) {
      const float S = statisticFromDecisionValue(D, c);
      ASSERT_TRUE(sameValue(S, largestBelow(D, c))) << "N=" << N << " D=" << D << " S=" << S;
      if (std::isfinite(D)) {
        const float t0 = D - c;
        const double bound = std::max(0.5 * ulpAbove(D), static_cast<double>(ulpAbove(S)));
        ASSERT_LE(std::fabs(static_cast<double>(S) - t0), bound) << "N=" << N << " D=" << D;
      }
    }
  }
}

std::vector<BlockKernels> vectorVariants() {
  std::vector<BlockKernels> v = runnableBlockKernels();
  v.pop_back();
  return v;
}

// Every vector variant's statistic kernel against the plain one on hostile
// sums, for every run length up to a few batches and the driver's longest;
// the sums end at a protected page, and so does the output.
TEST(StatisticKernels, EveryVariantGivesThePlainBits) {
  const std::vector<BlockKernels> variants = vectorVariants();
  if (variants.empty()) GTEST_SKIP() << "no vector variant on this processor";
  const BlockKernels& plain = plainBlockKernels();
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float specials[] = {0.0f, -0.0f, FLT_MIN / 4, FLT_MIN, FLT_MAX, kInf, -kInf, kNaN, -1.0f};
  std::vector<int> counts;
  for (int c = 1; c <= 70; ++c) counts.push_back(c);
  for (int c : {127, 128, 129, 511, 513, kBlockRunSlots}) counts.push_back(c);
  for (int N : {2, 3, 7, 11, 64}) {
    const float N2 = blockArea(N), c = logFloat(N2);
    for (int count : counts) {
      GuardedBuffer<float> sumSq(count), sumLog(count);
      for (int k = 0; k < count; ++k) {
        const float x = 0.5f + unit(rng);
        sumSq[k] = N2 * x * x * (1.0f + unit(rng));
        sumLog[k] = N2 * 0.5f * std::log(x * x) * (1.0f + 0.01f * unit(rng));
        if (rng() % 8 == 0) sumSq[k] = specials[rng() % 9];
        if (rng() % 16 == 0) sumLog[k] = specials[rng() % 9];
        if (k % 5 == 3) {  // large statistics, where S can lie above fl(fl(D - c) + h)
          sumSq[k] = std::ldexp(N2 * (1.0f + unit(rng)), 10 + static_cast<int>(rng() % 100));
          sumLog[k] = N2 * (unit(rng) - 0.5f);
        }
        if (k % 5 == 4) {  // sums whose statistic lies near 0, where S is far from fl(D - c)
          sumSq[k] = N2;
          sumLog[k] = std::ldexp(static_cast<float>(rng() % 64) - 32.0f, -20);
        }
      }
      std::vector<float> want(count);
      plain.statistic(sumSq.data(), sumLog.data(), count, N2, c, want.data());
      for (const BlockKernels& k : variants) {
        GuardedBuffer<float> got(count);
        k.statistic(sumSq.data(), sumLog.data(), count, N2, c, got.data());
        for (int j = 0; j < count; ++j)
          ASSERT_TRUE(sameValue(got[j], want[j]))
              << k.name << " N=" << N << " count=" << count << " at " << j << ": " << got[j]
              << " against " << want[j];
      }
    }
  }
}

// A run's statistics put back in order: each position gets the value of
// the lane that stands for it, and nothing is written past the run.
TEST(StatisticKernels, StatisticsBackInOrderForEveryRunLength) {
  const std::vector<BlockKernels> variants = vectorVariants();
  if (variants.empty()) GTEST_SKIP() << "no vector variant on this processor";
  for (const BlockKernels& k : variants) {
    for (int count = 1; count <= kBlockRunLength; count += count < 300 ? 1 : 97) {
      const int L = k.lanes, P = positionsPerLane(count, L);
      GuardedBuffer<float> interleaved(static_cast<size_t>(P) * L);
      for (int lane = 0; lane < L; ++lane)
        for (int t = 0; t < P; ++t)
          interleaved[t * L + lane] = static_cast<float>(laneStart(lane, count, P) + t) + 0.25f;
      GuardedBuffer<float> out(count);
      std::fill(out.data(), out.data() + count, -1.0f);
      k.deinterleaveFloats(interleaved.data(), count, P, out.data());
      for (int j = 0; j < count; ++j)
        ASSERT_EQ(out[j], static_cast<float>(j) + 0.25f) << k.name << " count=" << count;
    }
  }
}

// Speckle amplitudes with, at `rate` per 64, zeros, negatives, NaN,
// infinities and subnormals.
cv::Mat_<float> hostileImage(int rows, int cols, uint32_t seed, int rate) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.05f, 1.0f);
  const float specials[] = {0.0f, -0.0f, -2.0f, kNaN, kInf, -kInf, 1e-42f, FLT_MIN};
  cv::Mat_<float> image(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      image(r, c) = u(rng) * u(rng) * 3.0f;
      if (static_cast<int>(rng() % 64) < rate) image(r, c) = specials[rng() % 8];
    }
  return image;
}

struct ImageCase {
  int rows, cols, N, rate;
};

// Sizes around the lane counts and the driver's run length, N from 2 to
// the image's side.
std::vector<ImageCase> imageCases() {
  return {{2, 2, 2, 0},      {3, 5, 2, 8},    {9, 17, 3, 4},    {20, 31, 4, 2},   {12, 33, 5, 6},
          {16, 64, 7, 1},    {18, 65, 8, 3},  {25, 79, 9, 2},   {30, 100, 11, 0}, {40, 47, 12, 5},
          {64, 70, 31, 2},   {70, 70, 64, 0}, {70, 70, 70, 1},  {13, 2049, 3, 1}, {9, 2055, 7, 0},
          {12, 2060, 11, 2}, {5, 4100, 5, 1}, {40, 300, 2, 64}, {33, 40, 6, 32}};
}

bool sameImage(const cv::Mat_<float>& a, const cv::Mat_<float>& b, const char* name, int N) {
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.cols; ++c)
      if (!sameValue(a(r, c), b(r, c))) {
        ADD_FAILURE() << name << " N=" << N << " size " << a.rows << "x" << a.cols << " at (" << r
                      << ", " << c << "): " << a(r, c) << " against " << b(r, c);
        return false;
      }
  return true;
}

TEST(BlockStatistic, EveryVariantGivesThePlainImage) {
  for (const ImageCase& k : imageCases()) {
    const cv::Mat_<float> image = hostileImage(k.rows, k.cols, k.rows * 131 + k.cols, k.rate);
    cv::Mat_<float> want;
    computeBlockStatisticPlain(image, want, k.N);
    for (const BlockKernels& kernels : runnableBlockKernels()) {
      cv::Mat_<float> got;
      computeBlockStatisticWith(image, got, k.N, kernels);
      ASSERT_TRUE(sameImage(got, want, kernels.name, k.N));
    }
    cv::Mat_<float> best;
    computeBlockStatistic(image, best, k.N);
    ASSERT_TRUE(sameImage(best, want, "best", k.N));
  }
}

// The plain path against the statistic of each block summed directly, and
// the border, NaN, where no block position reaches.
TEST(BlockStatistic, PlainPathAgainstDirectSumsWithNaNBorder) {
  for (const ImageCase& k : imageCases()) {
    if (k.cols > 300) continue;
    const cv::Mat_<float> image = hostileImage(k.rows, k.cols, k.rows + 7 * k.cols, k.rate);
    cv::Mat_<float> S;
    computeBlockStatisticPlain(image, S, k.N);
    const float c = logFloat(blockArea(k.N));
    const int h = k.N / 2;
    for (int r = 0; r < S.rows; ++r)
      for (int col = 0; col < S.cols; ++col) {
        const int i = r - h, j = col - h;
        const bool inside = i >= 0 && j >= 0 && i + k.N <= k.rows && j + k.N <= k.cols;
        const float want =
            inside ? statisticFromDecisionValue(reference::blockStatistic(image, k.N, i, j), c)
                   : kNaN;
        ASSERT_TRUE(sameValue(S(r, col), want))
            << "N=" << k.N << " at (" << r << ", " << col << "): " << S(r, col);
        if (!inside) {
          ASSERT_TRUE(std::isnan(S(r, col)));
        }
      }
  }
}

// The classifier with threshold t marks a block position exactly where
// S >= t, for thresholds on S's own values, their neighbours, round values,
// the infinities and NaN; the border is marked, and S is NaN there.
TEST(BlockStatistic, ClassifierDecidesAsTheStatisticForEveryThreshold) {
  for (const ImageCase& k : imageCases()) {
    if (k.cols > 300) continue;
    const cv::Mat_<float> image = hostileImage(k.rows, k.cols, 3 * k.rows + k.cols, k.rate);
    cv::Mat_<float> S;
    computeBlockStatistic(image, S, k.N);
    std::vector<float> thresholds = {0.0f, -0.0f, 0.05f, 0.2f,    1.0f,    -1.0f,
                                     kInf, -kInf, kNaN,  FLT_MAX, -FLT_MAX};
    std::mt19937 rng(k.N);
    for (int pick = 0; pick < 6; ++pick) {
      const float s = S(k.N / 2 + static_cast<int>(rng() % (k.rows - k.N + 1)),
                        k.N / 2 + static_cast<int>(rng() % (k.cols - k.N + 1)));
      if (std::isnan(s)) continue;
      thresholds.push_back(s);
      if (std::isfinite(s)) {
        thresholds.push_back(std::nextafter(s, kInf));
        thresholds.push_back(std::nextafter(s, -kInf));
      }
    }
    const int h = k.N / 2;
    for (float t : thresholds) {
      for (const BlockKernels& kernels : {bestBlockKernels(), plainBlockKernels()}) {
        cv::Mat_<uchar> mask(image.rows, image.cols, uchar(7));
        classifyHomogeneityWith(image, mask, k.N, t, 0, 1, kernels);
        for (int r = 0; r < S.rows; ++r)
          for (int col = 0; col < S.cols; ++col) {
            const bool inside =
                r >= h && col >= h && r - h + k.N <= k.rows && col - h + k.N <= k.cols;
            const uchar want = inside ? (S(r, col) >= t ? 1 : 0) : 1;
            ASSERT_EQ(mask(r, col), want) << kernels.name << " N=" << k.N << " t=" << t << " at ("
                                          << r << ", " << col << ") S=" << S(r, col);
          }
      }
    }
  }
}

// Rows read from, and written to, buffers of exactly a row each that end at
// a protected page: no kernel reads or writes past a row.
class GuardedImageRows final : public RowSource {
 public:
  explicit GuardedImageRows(const cv::Mat_<float>& image) : RowSource(image.rows, image.cols) {
    for (int r = 0; r < image.rows; ++r) {
      rows_.push_back(std::make_unique<GuardedBuffer<float>>(image.cols));
      std::memcpy(rows_.back()->data(), image[r], sizeof(float) * image.cols);
    }
  }
  const float* row(int r) override { return rows_[r]->data(); }

 private:
  std::vector<std::unique_ptr<GuardedBuffer<float>>> rows_;
};

class GuardedFloatRows final : public FloatRowSink {
 public:
  GuardedFloatRows(int rows, int cols) : FloatRowSink(rows, cols) {
    for (int r = 0; r < rows; ++r) rows_.push_back(std::make_unique<GuardedBuffer<float>>(cols));
  }
  float* row(int r) override {
    EXPECT_EQ(r, next_++) << "rows asked for out of order";
    return rows_[r]->data();
  }
  void finish() override { finished_ = true; }
  cv::Mat_<float> image() const {
    cv::Mat_<float> m(rows, cols);
    for (int r = 0; r < rows; ++r) std::memcpy(m[r], rows_[r]->data(), sizeof(float) * cols);
    return m;
  }
  bool finished() const { return finished_; }
  int asked() const { return next_; }

 private:
  std::vector<std::unique_ptr<GuardedBuffer<float>>> rows_;
  int next_ = 0;
  bool finished_ = false;
};

TEST(BlockStatistic, RowsReadAndWrittenWithinTheirBounds) {
  for (const ImageCase& k : imageCases()) {
    const cv::Mat_<float> image = hostileImage(k.rows, k.cols, k.cols, k.rate);
    cv::Mat_<float> want;
    computeBlockStatisticPlain(image, want, k.N);
    for (const BlockKernels& kernels : runnableBlockKernels()) {
      GuardedImageRows rows(image);
      GuardedFloatRows out(k.rows, k.cols);
      computeBlockStatisticWith(rows, out, k.N, kernels);
      EXPECT_TRUE(out.finished());
      EXPECT_EQ(out.asked(), k.rows);
      ASSERT_TRUE(sameImage(out.image(), want, kernels.name, k.N));
    }
  }
}

// FNV-1a over the statistics' bits, every NaN hashed as one value (NaN
// payloads differ between processors).
struct Hash {
  uint64_t value = UINT64_C(14695981039346656037);
  void add(float x) {
    const uint32_t b = std::isnan(x) ? 0x7FC00000u : bitsOf(x);
    for (int k = 0; k < 4; ++k)
      value = (value ^ ((b >> (8 * k)) & 0xFFu)) * UINT64_C(1099511628211);
  }
};

// Amplitudes of 4-look speckle from std::mt19937's bits and the project's
// own logarithm only (the same on every platform), brighter right of the
// middle, scaled, with specials at `specialRate` per 2^16.
cv::Mat_<float> scene(int rows, int cols, uint32_t seed, float scale, uint32_t specialRate) {
  std::mt19937 rng(seed);
  const float specials[] = {0.0f, -1.0f, kNaN, kInf, 1e-30f};
  cv::Mat_<float> image(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      float intensity = 0.0f;
      for (int look = 0; look < 4; ++look)
        intensity += -logFloat(static_cast<float>((rng() >> 8) + 1) * (1.0f / 16777216.0f));
      intensity = intensity * 0.25f * (c >= cols / 2 ? 4.0f : 1.0f);
      float v = std::sqrt(intensity) * scale;
      if ((rng() & 0xFFFF) < specialRate) v = specials[rng() % 5];
      image(r, c) = v;
    }
  return image;
}

template <class Compute>
uint64_t statisticHash(Compute compute) {
  Hash hash;
  for (const cv::Mat_<float>& image : {scene(61, 133, 1, 1.0f, 0), scene(47, 90, 2, 1.0f, 900),
                                       scene(40, 77, 3, 1e17f, 0), scene(40, 77, 4, 3e-18f, 0)})
    for (int N : {2, 3, 5, 7, 11}) {
      cv::Mat_<float> S;
      compute(image, S, N);
      for (int r = 0; r < S.rows; ++r)
        for (int c = 0; c < S.cols; ++c) hash.add(S(r, c));
    }
  return hash.value;
}

// Recorded once from the plain path; every platform and variant must match.
constexpr uint64_t kStatisticHash = UINT64_C(0xe7584519fd1b2f94);

TEST(BlockStatistic, GoldenHashOfEveryVariant) {
  const uint64_t plain = statisticHash([](const cv::Mat_<float>& image, cv::Mat_<float>& S, int N) {
    computeBlockStatisticPlain(image, S, N);
  });
  EXPECT_EQ(plain, kStatisticHash) << std::hex << "plain 0x" << plain;
  for (const BlockKernels& kernels : runnableBlockKernels()) {
    const uint64_t got =
        statisticHash([&](const cv::Mat_<float>& image, cv::Mat_<float>& S, int N) {
          computeBlockStatisticWith(image, S, N, kernels);
        });
    EXPECT_EQ(got, kStatisticHash) << kernels.name << std::hex << " 0x" << got;
  }
}

}  // namespace
