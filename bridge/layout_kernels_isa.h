// The conversions' vector kernels on raw buffers, defined by the
// instruction-set files: float rows of `step` floats (bytes for the mask)
// against column-major arrays of `rows` rows. Which of them a target has
// follows the same rule as the classification's kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#define VORAL_LAYOUT_X86_64 1
#if !defined(__MINGW32__)
#define VORAL_LAYOUT_WIDE_X86 1
#endif
#elif defined(__aarch64__) || defined(_M_ARM64)
#define VORAL_LAYOUT_NEON 1
#endif

#if defined(VORAL_LAYOUT_X86_64)
// data[c * rows + r] = mask[r * step + c], by 8-by-8 byte transposes (SSE2).
void maskToBytesSse2(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data);
#endif

#if defined(VORAL_LAYOUT_NEON)
// The same by NEON byte transposes.
void maskToBytesNeon(const uint8_t* mask, size_t step, int rows, int cols, uint8_t* data);
#endif

#if defined(VORAL_LAYOUT_WIDE_X86)
// image[r * step + c] = float(data[c * rows + r]), by 8-by-8 register
// transposes in 8-by-16 tiles (AVX2).
void doublesToImageAvx2(const double* data, int rows, int cols, float* image, size_t step);

// data[c * rows + r] = double(image[r * step + c]), the same way.
void imageToDoublesAvx2(const float* image, size_t step, int rows, int cols, double* data);
#endif
