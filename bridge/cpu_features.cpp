/*
 * Tells whether AVX2 and a group of AVX-512 extensions are usable: through raw CPUID queries under
 * MSVC, compiler built-ins under GCC and clang, and a constant false on other processors.
 */
#include "bridge/cpu_features.h"

#if defined(__x86_64__) || defined(_M_X64)

#if defined(_MSC_VER) && !defined(__clang__)
#include <immintrin.h>
#include <intrin.h>

namespace {

struct Features {
  bool avx2 = false;
  bool avx512 = false;
};

// CPUID leaf 7 and the register state the operating system enables (XCR0).
Features readFeatures() {
  Features f;
  int regs[4];
  __cpuid(regs, 0);
  // Leaf 0 returns the highest leaf available; below 7 there is no leaf 7 to read, and both flags
  // stay false.
  if (regs[0] < 7) return f;
  __cpuid(regs, 1);
  const bool osxsave = (regs[2] >> 27) & 1;
  const bool avx = (regs[2] >> 28) & 1;
  // Must come before _xgetbv, which faults when the operating system has not enabled XSAVE.
  if (!osxsave || !avx) return f;
  const unsigned long long xcr0 = _xgetbv(0);
  const bool ymm = (xcr0 & 0x6) == 0x6;
  // The wider mask contains the bits of the ymm test, so zmm implies ymm.
  const bool zmm = (xcr0 & 0xE6) == 0xE6;
  __cpuidex(regs, 7, 0);
  const unsigned ebx = static_cast<unsigned>(regs[1]);
  f.avx2 = ymm && ((ebx >> 5) & 1);
  const unsigned need = (1u << 16) | (1u << 17) | (1u << 28) | (1u << 30) | (1u << 31);
  f.avx512 = zmm && (ebx & need) == need;
  return f;
}

}  // namespace

bool cpuHasAvx2() {
  return readFeatures().avx2;
}
bool cpuHasAvx512() {
  return readFeatures().avx512;
}

#else  // GCC and clang: their run-time checks include the operating system's support.

bool cpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool cpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}

#endif

#else

bool cpuHasAvx2() {
  return false;
}
bool cpuHasAvx512() {
  return false;
}

#endif
