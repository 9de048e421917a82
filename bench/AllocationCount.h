#pragma once
// Counts the heap allocations of the process it is linked into, in total
// and on the calling thread, with the large ones (a picture's pixels) apart.
// Include it in exactly one benchmark source: it replaces the C library's
// allocation entry points with counting ones that call the library's own.

#include <malloc.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
}

namespace bench {

// An allocation this large holds a picture: a 640x480 frame of one byte a
// pixel is the smallest the frame path makes.
constexpr size_t kPixelBufferBytes = 300 * 1024;

struct AllocationCounts {
  long long all = 0;
  long long pixelBuffers = 0;
};

namespace detail {
inline std::atomic<long long> g_all{0};
inline std::atomic<long long> g_pixelBuffers{0};
// Initial-exec: reading it never allocates, which a counter inside malloc needs.
inline thread_local __attribute__((tls_model("initial-exec"))) long long t_all = 0;
inline thread_local __attribute__((tls_model("initial-exec"))) long long t_pixelBuffers = 0;

inline void Count(size_t bytes) {
  g_all.fetch_add(1, std::memory_order_relaxed);
  ++t_all;
  if (bytes >= kPixelBufferBytes) {
    g_pixelBuffers.fetch_add(1, std::memory_order_relaxed);
    ++t_pixelBuffers;
  }
}
}  // namespace detail

// Allocations made so far by every thread, and by the calling thread.
inline AllocationCounts ProcessAllocations() {
  return {detail::g_all.load(std::memory_order_relaxed),
          detail::g_pixelBuffers.load(std::memory_order_relaxed)};
}
inline AllocationCounts ThreadAllocations() { return {detail::t_all, detail::t_pixelBuffers}; }

inline AllocationCounts operator-(AllocationCounts a, AllocationCounts b) {
  return {a.all - b.all, a.pixelBuffers - b.pixelBuffers};
}

}  // namespace bench

// operator new and the containers end up here too.
extern "C" void* malloc(size_t bytes) {
  bench::detail::Count(bytes);
  return __libc_malloc(bytes);
}

extern "C" void* calloc(size_t count, size_t bytes) {
  bench::detail::Count(count * bytes);
  return __libc_calloc(count, bytes);
}

extern "C" void* realloc(void* block, size_t bytes) {
  bench::detail::Count(bytes);
  return __libc_realloc(block, bytes);
}

extern "C" void* memalign(size_t alignment, size_t bytes) {
  bench::detail::Count(bytes);
  return __libc_memalign(alignment, bytes);
}

extern "C" void* aligned_alloc(size_t alignment, size_t bytes) {
  bench::detail::Count(bytes);
  return __libc_memalign(alignment, bytes);
}

extern "C" int posix_memalign(void** block, size_t alignment, size_t bytes) {
  bench::detail::Count(bytes);
  void* p = __libc_memalign(alignment, bytes);
  if (p == nullptr) return 12;  // ENOMEM
  *block = p;
  return 0;
}
