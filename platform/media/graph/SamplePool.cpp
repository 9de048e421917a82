#include "platform/media/graph/SamplePool.h"

#include <new>
#include <utility>

namespace media {

SampleRef::SampleRef(const SampleRef& other) : pool_(other.pool_), slot_(other.slot_) {
  if (slot_) slot_->refs.fetch_add(1, std::memory_order_relaxed);
}

SampleRef::SampleRef(SampleRef&& other) noexcept
    : pool_(std::move(other.pool_)), slot_(std::exchange(other.slot_, nullptr)) {}

SampleRef& SampleRef::operator=(const SampleRef& other) {
  if (this != &other) *this = SampleRef(other);
  return *this;
}

SampleRef& SampleRef::operator=(SampleRef&& other) noexcept {
  if (this != &other) {
    reset();
    pool_ = std::move(other.pool_);
    slot_ = std::exchange(other.slot_, nullptr);
  }
  return *this;
}

uint8_t* SampleRef::data() const { return slot_ ? slot_->bytes.get() : nullptr; }

size_t SampleRef::size() const { return slot_ ? pool_->BufferBytes() : 0; }

void SampleRef::reset() {
  // Release: the holder's reads of the bytes come before the next writer's writes.
  if (slot_) slot_->refs.fetch_sub(1, std::memory_order_acq_rel);
  slot_ = nullptr;
  pool_.reset();
}

std::shared_ptr<SamplePool> SamplePool::Create(size_t count, size_t bytes) {
  std::shared_ptr<SamplePool> pool(new (std::nothrow) SamplePool(bytes));
  if (!pool) return nullptr;
  pool->slots_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    auto slot = std::make_unique<SampleRef::Slot>();
    slot->bytes.reset(new (std::nothrow) uint8_t[bytes]());
    if (!slot->bytes) return nullptr;
    pool->slots_.push_back(std::move(slot));
  }
  return pool;
}

SampleRef SamplePool::Acquire() {
  for (const auto& slot : slots_) {
    int free = 0;
    if (slot->refs.compare_exchange_strong(free, 1, std::memory_order_acquire))
      return SampleRef(shared_from_this(), slot.get());
  }
  return {};
}

}  // namespace media
