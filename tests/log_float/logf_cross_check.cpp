// logFloat over all 2^32 inputs on any processor, without a reference: the hash
// of the scalar form's results (to compare with scripts/check_logf.sh's on
// another processor: equal hashes, equal bits) and every vector variant this
// processor runs against the scalar form. Built for aarch64 and run under qemu
// by scripts/check_logf_aarch64.sh.
//
// Usage: logf_cross_check [threads] [inputs, default 2^32]
#include <algorithm>
#include <atomic>
#include <cinttypes>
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
#include "tests/log_float/result_hash.h"

namespace {

constexpr uint32_t kChunk = 1u << 16;

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                    : std::max(1u, std::thread::hardware_concurrency());
  const uint64_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : uint64_t{1} << 32;
  const std::vector<LogFloatVariant> variants = runnableLogFloatVariants();
  std::atomic<uint64_t> next{0};
  std::mutex mutex;
  uint64_t hash = 0, checked = 0, exactPath = 0;
  std::vector<uint64_t> mismatches(variants.size(), 0);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      std::vector<float> in(kChunk), scalar(kChunk), vec(kChunk);
      uint64_t h = 0, n = 0, exact = 0;
      std::vector<uint64_t> bad(variants.size(), 0);
      for (uint64_t start; (start = next.fetch_add(kChunk)) < count;) {
        const uint32_t len = static_cast<uint32_t>(std::min<uint64_t>(kChunk, count - start));
        for (uint32_t i = 0; i < len; ++i) {
          const uint32_t b = static_cast<uint32_t>(start + i);
          std::memcpy(&in[i], &b, sizeof b);
          scalar[i] = logFloat(in[i]);
          h += resultHashTerm(b, bitsOf(scalar[i]));
          if (logFloatTakesExactPath(in[i])) ++exact;
        }
        n += len;
        for (size_t v = 0; v < variants.size(); ++v) {
          variants[v].run(in.data(), vec.data(), len);
          for (uint32_t i = 0; i < len; ++i)
            if (bitsOf(vec[i]) != bitsOf(scalar[i])) ++bad[v];
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      hash += h;
      checked += n;
      exactPath += exact;
      for (size_t v = 0; v < variants.size(); ++v) mismatches[v] += bad[v];
    });
  }
  for (std::thread& t : pool) t.join();
  std::printf("logFloat, %" PRIu64 " inputs from 0, %u threads\n", checked, threads);
  std::printf("exact-path (fallback) inputs: %" PRIu64 "\n", exactPath);
  bool failed = false;
  for (size_t v = 0; v < variants.size(); ++v) {
    std::printf("vector %s vs scalar: %" PRIu64 " mismatches\n", variants[v].name, mismatches[v]);
    failed = failed || mismatches[v] != 0;
  }
  std::printf("hash of all results: 0x%016" PRIx64 "\n", hash);
  std::printf("%s\n", failed ? "FAILED" : "OK");
  return failed ? 1 : 0;
}
