// The main function of a test program whose code under test is compiled for
// a target wider than the baseline (VORAL_TEST_TARGET, which needs the
// processor features VORAL_TEST_FEATURES): on a processor without them the
// program reports that and exits with 77, which CTest counts as skipped,
// not passed.
#include <cstdio>

#include <gtest/gtest.h>

#include "engine/cpu_features.h"

#if !defined(VORAL_TEST_TARGET) || !defined(VORAL_TEST_FEATURES)
#error "define VORAL_TEST_TARGET and VORAL_TEST_FEATURES"
#endif

int main(int argc, char** argv) {
  if (!cpuHasFeatures(VORAL_TEST_FEATURES)) {
    std::printf("this processor lacks %s (%s): skipped\n", VORAL_TEST_FEATURES, VORAL_TEST_TARGET);
    return 77;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
