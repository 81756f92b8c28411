#include "classifier/block_kernels.h"

#include "bridge/cpu_features.h"
#include "classifier/block_kernels_isa.h"
#include "classifier/decision_rule.h"

namespace {

#if !defined(VORAL_KERNELS_X86_64) && !defined(VORAL_KERNELS_NEON)
// Targets without a vector variant: the scalar loops.
void logRowScalar(const float* in, float* out, int count) {
  for (int k = 0; k < count; ++k) out[k] = decisionLog(in[k]);
}
void sumsScalar(const float* sq, const float* lg, size_t stride, int N, int count, float* sumSq,
                float* sumLog) {
  scalarBlockSums(sq, lg, stride, N, 0, count, sumSq, sumLog);
}
void decideScalar(const float* sumSq, const float* sumLog, int count, float N2, float limit,
                  uint8_t homogeneous, uint8_t heterogeneous, uint8_t* out) {
  for (int j = 0; j < count; ++j)
    out[j] = exactDecision(sumSq[j], sumLog[j], N2, limit, homogeneous, heterogeneous);
}
#endif

std::vector<BlockKernels> detect() {
  std::vector<BlockKernels> kernels;
#if defined(VORAL_KERNELS_WIDE_X86)
  if (cpuHasAvx512()) kernels.push_back(blockKernelsAvx512());
  if (cpuHasAvx2()) kernels.push_back(blockKernelsAvx2());
#endif
#if defined(VORAL_KERNELS_X86_64)
  kernels.push_back(blockKernelsSse2());
#elif defined(VORAL_KERNELS_NEON)
  kernels.push_back(blockKernelsNeon());
#else
  kernels.push_back(BlockKernels{"scalar", logRowScalar, sumsScalar, decideScalar});
#endif
  return kernels;
}

}  // namespace

const BlockKernels& bestBlockKernels() {
  static const BlockKernels best = detect().front();
  return best;
}

std::vector<BlockKernels> supportedBlockKernels() {
  return detect();
}

#if defined(VORAL_KERNELS_X86_64) || defined(VORAL_KERNELS_NEON)

#include "classifier/block_kernels_impl.h"

float approxLog(float x) {
#if defined(VORAL_KERNELS_X86_64)
  using Arch = xsimd::sse2;
#else
  using Arch = xsimd::neon64;
#endif
  return approxLogKernel<Arch>(FloatBatch<Arch>(x)).get(0);
}

#else

float approxLog(float x) {
  return decisionLog(x);
}

#endif
