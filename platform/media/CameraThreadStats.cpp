/*
 * Process-wide counters for the camera thread's stages. The stats:: functions add frame counts and
 * nanosecond sums, CameraThreadStats copies them into a snapshot, and ResetCameraThreadStats
 * zeroes them. Each counter is its own relaxed atomic, so a snapshot taken while frames stream may
 * pair a count with a time sum that is one frame ahead or behind. The Add functions do not check
 * the enabled flag; callers test stats::Enabled() before reading the clock.
 */
#include "platform/media/CameraThreadStats.h"

#include <atomic>
#include <chrono>

namespace media {
namespace {

std::atomic<bool> g_enabled{false};
std::atomic<uint64_t> g_delivered{0}, g_deliverNs{0};
std::atomic<uint64_t> g_converted{0}, g_failed{0}, g_convertNs{0};
std::atomic<uint64_t> g_noFreeBuffer{0};

}  // namespace

void EnableCameraThreadStats(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

CameraThreadCounters CameraThreadStats() {
  CameraThreadCounters c;
  c.framesDelivered = g_delivered.load(std::memory_order_relaxed);
  c.deliverNs = g_deliverNs.load(std::memory_order_relaxed);
  c.framesConverted = g_converted.load(std::memory_order_relaxed);
  c.conversionsFailed = g_failed.load(std::memory_order_relaxed);
  c.convertNs = g_convertNs.load(std::memory_order_relaxed);
  c.noFreeBuffer = g_noFreeBuffer.load(std::memory_order_relaxed);
  return c;
}

void ResetCameraThreadStats() {
  // Each counter is zeroed on its own, so a stage adding during this loop may keep its time but
  // lose its count, or the reverse.
  for (auto* counter :
       {&g_delivered, &g_deliverNs, &g_converted, &g_failed, &g_convertNs, &g_noFreeBuffer})
    counter->store(0, std::memory_order_relaxed);
}

namespace stats {

bool Enabled() { return g_enabled.load(std::memory_order_relaxed); }

// The steady clock never goes back, so the difference of two readings stays non-negative even when
// the wall clock is changed.
uint64_t NowNs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

void AddDelivery(uint64_t ns) {
  g_delivered.fetch_add(1, std::memory_order_relaxed);
  g_deliverNs.fetch_add(ns, std::memory_order_relaxed);
}

// The time is added whether or not the conversion succeeded, so the mean is convertNs /
// (framesConverted + conversionsFailed).
void AddConversion(uint64_t ns, bool converted) {
  (converted ? g_converted : g_failed).fetch_add(1, std::memory_order_relaxed);
  g_convertNs.fetch_add(ns, std::memory_order_relaxed);
}

void AddNoFreeBuffer() { g_noFreeBuffer.fetch_add(1, std::memory_order_relaxed); }

}  // namespace stats
}  // namespace media
