#include "engine/cpu_features.h"

#include <cstring>

#if (defined(__x86_64__) || defined(_M_X64)) && defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace {

enum Feature {
  kSse2,
  kSse3,
  kSsse3,
  kSse41,
  kSse42,
  kAvx,
  kFma,
  kAvx2,
  kAvx512f,
  kAvx512cd,
  kAvx512dq,
  kAvx512bw,
  kAvx512vl,
  kFeatureCount
};

const char* const kNames[kFeatureCount] = {"sse2",     "sse3",     "ssse3",   "sse4_1",  "sse4_2",
                                           "avx",      "fma",      "avx2",    "avx512f", "avx512cd",
                                           "avx512dq", "avx512bw", "avx512vl"};

struct Features {
  bool has[kFeatureCount] = {};
};

#if defined(__x86_64__) || defined(_M_X64)
#if defined(_MSC_VER) && !defined(__clang__)

// CPUID leaves 1 and 7 and the register state the operating system enables
// (XCR0: SSE and AVX state for AVX, also the AVX-512 state for AVX-512).
Features readFeatures() {
  Features f;
  int regs[4];
  __cpuid(regs, 0);
  const int maxLeaf = regs[0];
  __cpuid(regs, 1);
  const unsigned ecx = static_cast<unsigned>(regs[2]), edx = static_cast<unsigned>(regs[3]);
  f.has[kSse2] = (edx >> 26) & 1;
  f.has[kSse3] = ecx & 1;
  f.has[kSsse3] = (ecx >> 9) & 1;
  f.has[kSse41] = (ecx >> 19) & 1;
  f.has[kSse42] = (ecx >> 20) & 1;
  const bool osxsave = (ecx >> 27) & 1;
  const unsigned long long xcr0 = osxsave ? _xgetbv(0) : 0;
  const bool ymm = (xcr0 & 0x6) == 0x6;
  const bool zmm = (xcr0 & 0xE6) == 0xE6;
  f.has[kAvx] = ymm && ((ecx >> 28) & 1);
  f.has[kFma] = f.has[kAvx] && ((ecx >> 12) & 1);
  if (maxLeaf < 7) return f;
  __cpuidex(regs, 7, 0);
  const unsigned ebx = static_cast<unsigned>(regs[1]);
  f.has[kAvx2] = f.has[kAvx] && ((ebx >> 5) & 1);
  f.has[kAvx512f] = zmm && ((ebx >> 16) & 1);
  f.has[kAvx512dq] = zmm && ((ebx >> 17) & 1);
  f.has[kAvx512cd] = zmm && ((ebx >> 28) & 1);
  f.has[kAvx512bw] = zmm && ((ebx >> 30) & 1);
  f.has[kAvx512vl] = zmm && ((ebx >> 31) & 1);
  return f;
}

#else  // GCC and clang: their checks include the operating system's support.

Features readFeatures() {
  Features f;
  __builtin_cpu_init();
  f.has[kSse2] = __builtin_cpu_supports("sse2");
  f.has[kSse3] = __builtin_cpu_supports("sse3");
  f.has[kSsse3] = __builtin_cpu_supports("ssse3");
  f.has[kSse41] = __builtin_cpu_supports("sse4.1");
  f.has[kSse42] = __builtin_cpu_supports("sse4.2");
  f.has[kAvx] = __builtin_cpu_supports("avx");
  f.has[kFma] = __builtin_cpu_supports("fma");
  f.has[kAvx2] = __builtin_cpu_supports("avx2");
  f.has[kAvx512f] = __builtin_cpu_supports("avx512f");
  f.has[kAvx512cd] = __builtin_cpu_supports("avx512cd");
  f.has[kAvx512dq] = __builtin_cpu_supports("avx512dq");
  f.has[kAvx512bw] = __builtin_cpu_supports("avx512bw");
  f.has[kAvx512vl] = __builtin_cpu_supports("avx512vl");
  return f;
}

#endif
#else

Features readFeatures() {
  return Features();
}

#endif

const Features& features() {
  static const Features f = readFeatures();
  return f;
}

int featureIndex(const char* name, size_t length) {
  for (int k = 0; k < kFeatureCount; ++k)
    if (std::strlen(kNames[k]) == length && std::strncmp(kNames[k], name, length) == 0) return k;
  return -1;
}

}  // namespace

bool cpuFeatureKnown(const char* name) {
  return featureIndex(name, std::strlen(name)) >= 0;
}

bool cpuHasFeatures(const char* names) {
  const char* p = names;
  while (*p != '\0') {
    if (*p == ' ') {
      ++p;
      continue;
    }
    const char* end = std::strchr(p, ' ');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    const int k = featureIndex(p, length);
    if (k < 0 || !features().has[k]) return false;
    p += length;
  }
  return true;
}
