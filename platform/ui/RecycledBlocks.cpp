#include "platform/ui/RecycledBlocks.h"

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <new>

namespace {

// A handful is enough: a frame holds a window DC, a memory DC and a bitmap
// at once, and each with its CDC object.
constexpr int kKept = 8;

struct Spare {
  void* block;
  std::size_t size;
};

// Trivially destructible, so objects deleted while the program ends still
// find it. Taken by one thread at a time; another thread meanwhile uses the
// heap as usual.
constinit std::atomic<bool> g_busy{false};
constinit Spare g_spares[kKept]{};
constinit int g_count = 0;

bool Take() { return !g_busy.exchange(true, std::memory_order_acquire); }
void Give() { g_busy.store(false, std::memory_order_release); }

}  // namespace

void* RecycledBlocks::operator new(std::size_t size) {
  if (Take()) {
    for (int i = g_count - 1; i >= 0; --i) {
      if (g_spares[i].size != size) continue;
      void* block = g_spares[i].block;
      g_spares[i] = g_spares[--g_count];
      Give();
      ASAN_UNPOISON_MEMORY_REGION(block, size);
      return block;
    }
    Give();
  }
  return ::operator new(size);
}

void RecycledBlocks::operator delete(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (Take()) {
    if (g_count < kKept) {
      // A deleted object's block stays unreadable while it waits, so that
      // AddressSanitizer still sees a use after the delete (no-op otherwise).
      ASAN_POISON_MEMORY_REGION(block, size);
      g_spares[g_count++] = {block, size};
      Give();
      return;
    }
    Give();
  }
  ::operator delete(block, size);
}
