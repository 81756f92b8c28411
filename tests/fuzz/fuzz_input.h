// Reads a fuzzer's bytes as a stream of small integers and floats; past the
// end it gives zeros, so every input describes some case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  template <class T>
  T value() {
    T v{};
    unsigned char bytes[sizeof(T)] = {};
    for (size_t k = 0; k < sizeof(T); ++k) bytes[k] = byte();
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

#define FUZZ_CHECK(cond)           \
  do {                             \
    if (!(cond)) __builtin_trap(); \
  } while (0)
