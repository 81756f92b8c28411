#include "classifier/block_kernels.h"

#include <cstring>

#include "classifier/block_kernels_testing.h"
#include "classifier/decision_rule.h"
#include "classifier/statistic_rule.h"

namespace {

void logRowPlain(const float* in, float* out, int count) {
  for (int k = 0; k < count; ++k) out[k] = decisionLog(in[k]);
}

// With one lane a run's block is its row, and its decisions are in order.
void interleavePlain(const float* row, int count, int /*P*/, int N, bool square, float* block) {
  const int span = count + N - 1;
  if (square) {
    for (int u = 0; u < span; ++u) block[u] = row[u] * row[u];
  } else {
    std::memcpy(block, row, sizeof(float) * static_cast<size_t>(span));
  }
}

void sumsPlain(const float* sq, const float* lg, size_t stride, int N, int count, float* sumSq,
               float* sumLog) {
  scalarBlockSums(sq, lg, stride, N, 0, count, sumSq, sumLog);
}

void decidePlain(const float* sumSq, const float* sumLog, int count, float N2, float limit,
                 uint8_t homogeneous, uint8_t heterogeneous, uint8_t* out) {
  for (int j = 0; j < count; ++j)
    out[j] = exactDecision(sumSq[j], sumLog[j], N2, limit, homogeneous, heterogeneous);
}

void deinterleavePlain(const uint8_t* in, int count, int /*P*/, uint8_t* out) {
  std::memcpy(out, in, static_cast<size_t>(count));
}

void statisticPlain(const float* sumSq, const float* sumLog, int count, float N2, float c,
                    float* out) {
  for (int j = 0; j < count; ++j) out[j] = plainStatistic(sumSq[j], sumLog[j], N2, c);
}

void deinterleaveFloatsPlain(const float* in, int count, int /*P*/, float* out) {
  std::memcpy(out, in, sizeof(float) * static_cast<size_t>(count));
}

}  // namespace

const BlockKernels& plainBlockKernels() {
  static const BlockKernels plain{"plain",
                                  1,
                                  logRowPlain,
                                  interleavePlain,
                                  sumsPlain,
                                  decidePlain,
                                  deinterleavePlain,
                                  statisticPlain,
                                  deinterleaveFloatsPlain};
  return plain;
}

std::vector<BlockKernels> runnableBlockKernels() {
  return simd::runnableVariants(plainBlockKernels());
}

const BlockKernels& bestBlockKernels() {
  static const BlockKernels best = runnableBlockKernels().front();
  return best;
}

std::vector<ApproxLogKernels> runnableApproxLogKernels() {
  return simd::runnableVariants(ApproxLogKernels{"plain", logRowPlain});
}
