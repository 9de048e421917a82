#pragma once
// Memory for the small objects the preview makes and deletes on every frame
// (device contexts, their CDC objects, bitmaps): the blocks of the last few
// deleted go to the next ones made, instead of back and forth to the heap.
// Internal to the framework.

#include <cstddef>

class RecycledBlocks {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
};
