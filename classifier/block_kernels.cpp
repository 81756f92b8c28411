#include "classifier/block_kernels.h"

#include "classifier/block_kernels_testing.h"
#include "classifier/decision_rule.h"

namespace {

void logRowPlain(const float* in, float* out, int count) {
  for (int k = 0; k < count; ++k) out[k] = decisionLog(in[k]);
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

}  // namespace

const BlockKernels& plainBlockKernels() {
  static const BlockKernels plain{"plain", logRowPlain, sumsPlain, decidePlain};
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
