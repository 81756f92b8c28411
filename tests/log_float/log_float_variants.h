// The vector logFloat instantiated for each instruction set, applied to arrays,
// and the ones this build has and this processor runs.
#pragma once

#include <cstddef>
#include <vector>

// Writes logFloat(in[i]) to out[i] for i < n, every element through the
// vector form (a tail is padded to a full batch).
using LogFloatArray = void (*)(const float* in, float* out, std::size_t n);

struct LogFloatVariant {
  const char* name;
  LogFloatArray run;
};

// Every variant compiled in, whether or not this processor can run it.
std::vector<LogFloatVariant> compiledLogFloatVariants();

// The compiled variants this processor runs.
std::vector<LogFloatVariant> runnableLogFloatVariants();

void logFloatArraySse2(const float* in, float* out, std::size_t n);
void logFloatArrayAvx2(const float* in, float* out, std::size_t n);
void logFloatArrayAvx512bw(const float* in, float* out, std::size_t n);
void logFloatArrayNeon64(const float* in, float* out, std::size_t n);
