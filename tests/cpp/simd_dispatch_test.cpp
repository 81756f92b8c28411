// The instruction-set list and the choice of variants, for every kernel
// family of the product: each target that this build compiles has a variant
// in each family, named after it, and no other target has one; the variants
// offered are those the processor runs, widest first, the plain one last.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/layout_kernels.h"
#include "classifier/block_kernels.h"
#include "classifier/block_kernels_testing.h"
#include "engine/cpu_features.h"
#include "engine/simd_dispatch.h"

namespace {

std::vector<std::string> words(const char* text) {
  std::vector<std::string> out;
  std::string w;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!w.empty()) out.push_back(w);
      w.clear();
      if (*p == '\0') break;
    } else {
      w += *p;
    }
  }
  return out;
}

TEST(SimdDispatch, CpuFeaturesAreParsedNameByName) {
  EXPECT_TRUE(cpuHasFeatures(""));
  EXPECT_TRUE(cpuHasFeatures("  "));
  EXPECT_FALSE(cpuHasFeatures("avx3"));
  EXPECT_FALSE(cpuHasFeatures("avx2x"));
  EXPECT_FALSE(cpuHasFeatures("sse2 nonsense"));
  EXPECT_FALSE(cpuFeatureKnown("avx51"));
  EXPECT_EQ(cpuHasFeatures("avx2 avx512f"), cpuHasFeatures("avx2") && cpuHasFeatures("avx512f"));
#if defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(cpuHasFeatures("sse2"));
  // AVX-512 F implies AVX2 on every processor that has it.
  if (cpuHasFeatures("avx512f")) {
    EXPECT_TRUE(cpuHasFeatures("avx2"));
  }
#else
  EXPECT_FALSE(cpuHasFeatures("sse2"));
#endif
}

template <class Table>
void expectOneVariantPerBuiltTarget(const char* family) {
  const std::vector<simd::TargetVariant<Table>> all = simd::targetVariants<Table>();
  ASSERT_FALSE(all.empty());
  int built = 0;
  for (const simd::TargetVariant<Table>& v : all) {
    for (const std::string& f : words(v.features))
      EXPECT_TRUE(cpuFeatureKnown(f.c_str())) << v.target << ": unknown feature " << f;
    EXPECT_EQ(v.table != nullptr, v.expected)
        << family << ": target " << v.target
        << (v.expected ? " is built here but its file was compiled without its flags"
                       : " is not built here but has a variant");
    if (v.table != nullptr) {
      EXPECT_STREQ(v.table->name, v.target) << family;
      ++built;
    }
  }
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
  EXPECT_GT(built, 0) << family << ": no vector variant on this architecture";
#endif
}

TEST(SimdDispatch, EveryFamilyHasAVariantForEachTargetItBuilds) {
  expectOneVariantPerBuiltTarget<BlockKernels>("BlockKernels");
  expectOneVariantPerBuiltTarget<ApproxLogKernels>("ApproxLogKernels");
  expectOneVariantPerBuiltTarget<LayoutKernels>("LayoutKernels");
}

template <class Table>
void expectRunnableInListOrder(const std::vector<Table>& runnable) {
  ASSERT_FALSE(runnable.empty());
  EXPECT_STREQ(runnable.back().name, "plain");
  std::vector<std::string> want;
  for (const simd::TargetVariant<Table>& v : simd::targetVariants<Table>())
    if (v.table != nullptr && cpuHasFeatures(v.features)) want.push_back(v.target);
  want.push_back("plain");
  std::vector<std::string> got;
  for (const Table& t : runnable) got.push_back(t.name);
  EXPECT_EQ(got, want);
  for (const std::string& name : got) std::printf("variant: %s\n", name.c_str());
}

TEST(SimdDispatch, RunnableVariantsAreThoseTheProcessorHasWidestFirst) {
  expectRunnableInListOrder(runnableBlockKernels());
  expectRunnableInListOrder(runnableLayoutKernels());
  expectRunnableInListOrder(runnableApproxLogKernels());
  EXPECT_STREQ(bestBlockKernels().name, runnableBlockKernels().front().name);
}

}  // namespace
