/*
 * Counts references to pool buffers with one atomic per slot. Acquire claims a slot whose count is
 * zero by setting it to one, each copy of a SampleRef adds one, and reset takes one away, so a
 * slot can be acquired again once its count is back at zero. Each reference also keeps the pool
 * alive through its shared pointer.
 */
#include "platform/media/graph/SamplePool.h"

#include <new>
#include <utility>

namespace media {

SampleRef::SampleRef(const SampleRef& other) : m_pool(other.m_pool), m_slot(other.m_slot) {
  if (m_slot) m_slot->refs.fetch_add(1, std::memory_order_relaxed);
}

SampleRef::SampleRef(SampleRef&& other) noexcept
    : m_pool(std::move(other.m_pool)), m_slot(std::exchange(other.m_slot, nullptr)) {}

SampleRef& SampleRef::operator=(const SampleRef& other) {
  // The temporary copy takes its own count before the move releases the old slot.
  if (this != &other) *this = SampleRef(other);
  return *this;
}

SampleRef& SampleRef::operator=(SampleRef&& other) noexcept {
  if (this != &other) {
    reset();
    m_pool = std::move(other.m_pool);
    m_slot = std::exchange(other.m_slot, nullptr);
  }
  return *this;
}

uint8_t* SampleRef::data() const { return m_slot ? m_slot->bytes.get() : nullptr; }

size_t SampleRef::size() const { return m_slot ? m_pool->BufferBytes() : 0; }

void SampleRef::reset() {
  // Release: the holder's reads of the bytes come before the next writer's writes.
  if (m_slot) m_slot->refs.fetch_sub(1, std::memory_order_acq_rel);
  m_slot = nullptr;
  m_pool.reset();
}

std::shared_ptr<SamplePool> SamplePool::Create(size_t count, size_t bytes) {
  std::shared_ptr<SamplePool> pool(new (std::nothrow) SamplePool(bytes));
  if (!pool) return nullptr;
  pool->m_slots.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    auto slot = std::make_unique<SampleRef::Slot>();
    slot->bytes.reset(new (std::nothrow) uint8_t[bytes]());
    if (!slot->bytes) return nullptr;
    pool->m_slots.push_back(std::move(slot));
  }
  return pool;
}

SampleRef SamplePool::Acquire() {
  for (const auto& slot : m_slots) {
    // Declared inside the loop because a failed compare_exchange overwrites it with the slot's
    // current count.
    int free = 0;
    if (slot->refs.compare_exchange_strong(free, 1, std::memory_order_acquire))
      return SampleRef(shared_from_this(), slot.get());
  }
  return {};
}

}  // namespace media
