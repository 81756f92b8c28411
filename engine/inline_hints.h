// Inlining hints for the vector kernels, for GCC, clang and MSVC: a helper
// that must be inlined (a call would pass its batches through memory) and
// one kept out of line (a rare path that would crowd a caller's loop).
#pragma once

#if defined(_MSC_VER)
#define VORAL_FORCE_INLINE __forceinline
#define VORAL_NOINLINE __declspec(noinline)
#else
#define VORAL_FORCE_INLINE inline __attribute__((always_inline))
#define VORAL_NOINLINE __attribute__((noinline))
#endif
