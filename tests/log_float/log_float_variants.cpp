#include "tests/log_float/log_float_variants.h"

std::vector<LogFloatVariant> compiledLogFloatVariants() {
  std::vector<LogFloatVariant> all;
  for (const simd::TargetVariant<LogFloatVariant>& v : simd::targetVariants<LogFloatVariant>())
    if (v.table != nullptr) all.push_back(*v.table);
  return all;
}

std::vector<LogFloatVariant> runnableLogFloatVariants() {
  return simd::runnableTargetVariants<LogFloatVariant>();
}
