// Which vector variants of logFloat this build has (VORAL_LOGF_* definitions
// from CMake) and which of them this processor runs.
#include "tests/log_float/log_float_variants.h"

#include <cstring>

namespace {

bool runsHere(const char* name) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (std::strcmp(name, "sse2") == 0) return true;
  if (std::strcmp(name, "avx2") == 0) return __builtin_cpu_supports("avx2");
  if (std::strcmp(name, "avx512bw") == 0)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl");
#endif
#if defined(__aarch64__)
  if (std::strcmp(name, "neon64") == 0) return true;
#endif
  return false;
}

}  // namespace

std::vector<LogFloatVariant> compiledLogFloatVariants() {
  std::vector<LogFloatVariant> all;
#ifdef VORAL_LOGF_SSE2
  all.push_back({"sse2", logFloatArraySse2});
#endif
#ifdef VORAL_LOGF_AVX2
  all.push_back({"avx2", logFloatArrayAvx2});
#endif
#ifdef VORAL_LOGF_AVX512BW
  all.push_back({"avx512bw", logFloatArrayAvx512bw});
#endif
#ifdef VORAL_LOGF_NEON64
  all.push_back({"neon64", logFloatArrayNeon64});
#endif
  return all;
}

std::vector<LogFloatVariant> runnableLogFloatVariants() {
  std::vector<LogFloatVariant> runnable;
  for (const LogFloatVariant& v : compiledLogFloatVariants())
    if (runsHere(v.name)) runnable.push_back(v);
  return runnable;
}
