// The main function of a test program whose code under test is compiled for
// a wider instruction set than the baseline (VORAL_TEST_ISA_AVX2 or
// VORAL_TEST_ISA_AVX512): on a processor without it the program reports
// that and exits with 77, which CTest counts as skipped, not passed.
#include <cstdio>

#include <gtest/gtest.h>

#include "bridge/cpu_features.h"

int main(int argc, char** argv) {
#if defined(VORAL_TEST_ISA_AVX2)
  const bool available = cpuHasAvx2();
  const char* name = "AVX2";
#elif defined(VORAL_TEST_ISA_AVX512)
  const bool available = cpuHasAvx512();
  const char* name = "AVX-512";
#else
#error "define VORAL_TEST_ISA_AVX2 or VORAL_TEST_ISA_AVX512"
#endif
  if (!available) {
    std::printf("this processor has no %s: skipped\n", name);
    return 77;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
