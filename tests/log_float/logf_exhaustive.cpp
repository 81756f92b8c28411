// Exhaustive check of logFloat: every one of the 2^32 float inputs against a
// correctly rounded reference, and every vector variant this processor runs
// against the scalar form, bit for bit.
//
// Reference: log_reference.h (the double log where it is clearly off a midpoint,
// else quad precision); an input whose quad result lies within 2^-100 of a
// midpoint counts as ambiguous and fails the check.
//
// Usage: logf_exhaustive [threads]     (scripts/check_logf.sh builds and runs it)
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log_float.h"
#include "tests/log_float/float_bits.h"
#include "tests/log_float/log_float_variants.h"
#include "tests/log_float/log_reference.h"
#include "tests/log_float/result_hash.h"

namespace {

constexpr uint64_t kAll = uint64_t{1} << 32;
constexpr uint32_t kChunk = 1u << 16;
constexpr int kHardCases = 12;

// An input near a midpoint: its distance from the midpoint in float units.
struct HardCase {
  uint32_t input;
  float result;
  double distance;  // |ln x - midpoint| / ulp(result)
  bool operator<(const HardCase& o) const { return distance < o.distance; }
};

struct Counts {
  uint64_t checked = 0;
  uint64_t mismatches = 0;
  uint64_t regular = 0;
  uint64_t screened = 0;
  uint64_t quad = 0;
  uint64_t ambiguous = 0;
  uint64_t doubleWrong = 0;
  uint64_t platformWrong = 0;  // the C library's logf rounds otherwise
  uint64_t exactPath = 0;
  uint64_t hash = 0;
  std::vector<uint64_t> variantMismatches;
  std::vector<HardCase> hard;
  std::vector<uint32_t> firstMismatches;
};

float expectedSpecial(uint32_t b) {
  if ((b & 0x7fffffffu) == 0) return -INFINITY;
  if (b == 0x7f800000u) return INFINITY;
  return floatOf(0x7fc00000u);
}

void checkChunk(uint32_t first, const std::vector<LogFloatVariant>& variants, Counts& c) {
  std::vector<float> in(kChunk), scalar(kChunk), vec(kChunk);
  for (uint32_t i = 0; i < kChunk; ++i) in[i] = floatOf(first + i);
  for (uint32_t i = 0; i < kChunk; ++i) {
    const uint32_t b = first + i;
    const float got = logFloat(in[i]);
    scalar[i] = got;
    c.hash += resultHashTerm(b, bitsOf(got));
    ++c.checked;
    float want;
    if (b - 1u >= 0x7f7fffffu) {
      want = expectedSpecial(b);
    } else {
      ++c.regular;
      const ReferenceLog ref = referenceLog(in[i]);
      want = ref.value;
      ++(ref.fromQuad ? c.quad : c.screened);
      if (ref.ambiguous) ++c.ambiguous;
      if (ref.doubleRoundsWrong) ++c.doubleWrong;
      if (bitsOf(logf(in[i])) != bitsOf(want)) ++c.platformWrong;
      if (ref.fromQuad) {
        c.hard.push_back({b, want, ref.distance});
        std::push_heap(c.hard.begin(), c.hard.end());
        if (c.hard.size() > kHardCases) {
          std::pop_heap(c.hard.begin(), c.hard.end());
          c.hard.pop_back();
        }
      }
      if (logFloatTakesExactPath(in[i])) ++c.exactPath;
    }
    if (bitsOf(got) != bitsOf(want)) {
      ++c.mismatches;
      if (c.firstMismatches.size() < 8) c.firstMismatches.push_back(b);
    }
  }
  for (size_t v = 0; v < variants.size(); ++v) {
    variants[v].run(in.data(), vec.data(), kChunk);
    for (uint32_t i = 0; i < kChunk; ++i)
      if (bitsOf(vec[i]) != bitsOf(scalar[i])) ++c.variantMismatches[v];
  }
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                              : std::max(1u, std::thread::hardware_concurrency());
  const std::vector<LogFloatVariant> variants = runnableLogFloatVariants();
  std::atomic<uint64_t> next{0};
  std::mutex mutex;
  Counts total;
  total.variantMismatches.assign(variants.size(), 0);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      Counts c;
      c.variantMismatches.assign(variants.size(), 0);
      for (uint64_t start; (start = next.fetch_add(kChunk)) < kAll;)
        checkChunk(static_cast<uint32_t>(start), variants, c);
      std::lock_guard<std::mutex> lock(mutex);
      total.checked += c.checked;
      total.mismatches += c.mismatches;
      total.regular += c.regular;
      total.screened += c.screened;
      total.quad += c.quad;
      total.ambiguous += c.ambiguous;
      total.doubleWrong += c.doubleWrong;
      total.platformWrong += c.platformWrong;
      total.exactPath += c.exactPath;
      total.hash += c.hash;
      for (size_t v = 0; v < variants.size(); ++v)
        total.variantMismatches[v] += c.variantMismatches[v];
      total.hard.insert(total.hard.end(), c.hard.begin(), c.hard.end());
      total.firstMismatches.insert(total.firstMismatches.end(), c.firstMismatches.begin(),
                                   c.firstMismatches.end());
    });
  }
  for (std::thread& t : pool) t.join();
  std::sort(total.hard.begin(), total.hard.end());
  total.hard.resize(std::min<size_t>(total.hard.size(), kHardCases));

  std::printf("logFloat, all 2^32 inputs, %u threads\n", threads);
  std::printf("inputs checked: %" PRIu64 "\n", total.checked);
  std::printf("scalar vs correctly rounded reference: %" PRIu64 " mismatches\n", total.mismatches);
  std::printf("  positive finite inputs %" PRIu64 ": reference from double log %" PRIu64
              ", from quad %" PRIu64 ", ambiguous in quad %" PRIu64 "\n",
              total.regular, total.screened, total.quad, total.ambiguous);
  std::printf("  where the double log rounded to float is wrong: %" PRIu64 "\n", total.doubleWrong);
  std::printf("  where the C library's logf is not correctly rounded: %" PRIu64 "\n",
              total.platformWrong);
  std::printf("  exact-path (fallback) inputs: %" PRIu64 "\n", total.exactPath);
  for (uint32_t b : total.firstMismatches)
    std::printf("  mismatch: x = %a (0x%08x)\n", static_cast<double>(floatOf(b)), b);
  for (const LogFloatVariant& v : compiledLogFloatVariants()) {
    size_t i = 0;
    while (i < variants.size() && std::strcmp(variants[i].name, v.name) != 0) ++i;
    if (i == variants.size())
      std::printf("vector %s: not run, the processor lacks it\n", v.name);
    else
      std::printf("vector %s vs scalar: %" PRIu64 " mismatches\n", v.name,
                  total.variantMismatches[i]);
  }
  std::printf("hash of all results: 0x%016" PRIx64 "\n", total.hash);
  std::printf("inputs nearest a rounding midpoint (distance in units of the result's last bit):\n");
  for (const HardCase& h : total.hard)
    std::printf("  x = 0x%08x = %-16a ln x -> 0x%08x = %-16a distance 2^%.2f\n", h.input,
                static_cast<double>(floatOf(h.input)), bitsOf(h.result),
                static_cast<double>(h.result), std::log2(h.distance));
  bool failed = total.mismatches != 0 || total.ambiguous != 0 || total.checked != kAll;
  for (uint64_t m : total.variantMismatches) failed = failed || m != 0;
  std::printf("%s\n", failed ? "FAILED" : "OK");
  return failed ? 1 : 0;
}
