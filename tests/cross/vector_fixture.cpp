// Two functions named like the kernels' block sums and decisions, for
// showing that check_vector_object.sh tells vector code from scalar code:
// built with VECTOR defined they add and compare four float lanes at a time
// (GNU vector extensions), without it one float at a time.
#include <cstddef>

#if defined(VECTOR)
typedef float Lanes __attribute__((vector_size(16)));

void fixtureSums(const Lanes* rows, std::size_t count, Lanes* sums) {
  for (std::size_t i = 0; i < count; ++i) sums[i % 4] = sums[i % 4] + rows[i];
}

void fixtureDecide(const Lanes* a, const Lanes* b, std::size_t count, Lanes* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = a[i] * b[i] - a[i];
}
#else
void fixtureSums(const float* rows, std::size_t count, float* sums) {
  for (std::size_t i = 0; i < count; ++i) sums[i % 4] = sums[i % 4] + rows[i];
}

void fixtureDecide(const float* a, const float* b, std::size_t count, float* out) {
  for (std::size_t i = 0; i < count; ++i) out[i] = a[i] * b[i] - a[i];
}
#endif
