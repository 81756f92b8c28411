// A buffer whose last element ends exactly at a page the process may not
// touch, so that a kernel reading or writing one element past its end
// faults at once (POSIX; elsewhere an ordinary buffer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define VORAL_GUARDED_BUFFER 1
#else
#include <vector>
#endif

template <class T>
class GuardedBuffer {
 public:
  explicit GuardedBuffer(size_t count) : count_(count) {
#if defined(VORAL_GUARDED_BUFFER)
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t bytes = count * sizeof(T);
    span_ = (bytes + page - 1) / page * page + page;
    void* p = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    if (base_ != nullptr) {
      mprotect(base_ + span_ - page, page, PROT_NONE);
      data_ = reinterpret_cast<T*>(base_ + span_ - page - bytes);
    }
#else
    storage_.resize(count);
    data_ = storage_.data();
#endif
  }
  ~GuardedBuffer() {
#if defined(VORAL_GUARDED_BUFFER)
    if (base_ != nullptr) munmap(base_, span_);
#endif
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  T* data() {
    return data_;
  }
  size_t size() const {
    return count_;
  }
  T& operator[](size_t k) {
    return data_[k];
  }

 private:
  size_t count_;
  T* data_ = nullptr;
#if defined(VORAL_GUARDED_BUFFER)
  unsigned char* base_ = nullptr;
  size_t span_ = 0;
#else
  std::vector<T> storage_;
#endif
};
