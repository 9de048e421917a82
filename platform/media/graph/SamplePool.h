#pragma once
// A few sample buffers of one size that a filter writes into and hands on by
// reference: a filter that keeps a sample holds a SampleRef instead of
// copying its bytes, and the buffer is free again once the last reference
// goes. A buffer is written only while nobody else holds it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace media {

class SamplePool;

// A counted reference to one buffer of a pool; empty when default-made.
// Copying and releasing take no lock and allocate nothing, from any thread.
class SampleRef {
 public:
  SampleRef() = default;
  SampleRef(const SampleRef& other);
  SampleRef(SampleRef&& other) noexcept;
  SampleRef& operator=(const SampleRef& other);
  SampleRef& operator=(SampleRef&& other) noexcept;
  ~SampleRef() { reset(); }

  explicit operator bool() const { return m_slot != nullptr; }
  uint8_t* data() const;
  size_t size() const;
  void reset();

 private:
  friend class SamplePool;
  struct Slot;
  SampleRef(std::shared_ptr<SamplePool> pool, Slot* slot) : m_pool(std::move(pool)), m_slot(slot) {}

  std::shared_ptr<SamplePool> m_pool;  // the buffers live as long as a reference does
  Slot* m_slot = nullptr;
};

class SamplePool : public std::enable_shared_from_this<SamplePool> {
 public:
  // `count` zeroed buffers of `bytes` each; null when they cannot be had.
  static std::shared_ptr<SamplePool> Create(size_t count, size_t bytes);

  // A free buffer, or an empty reference when every one is held. Its bytes
  // are what the last writer left there.
  SampleRef Acquire();
  size_t BufferBytes() const { return m_bytes; }

 private:
  friend class SampleRef;
  SamplePool(size_t bytes) : m_bytes(bytes) {}

  size_t m_bytes;
  std::vector<std::unique_ptr<SampleRef::Slot>> m_slots;
};

struct SampleRef::Slot {
  std::unique_ptr<uint8_t[]> bytes;
  std::atomic<int> refs{0};
};

}  // namespace media
