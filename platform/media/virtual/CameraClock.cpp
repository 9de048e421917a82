/*
 * Gives camera threads one shared clock: real steady time, or a manual time that only Advance
 * moves. Threads mark their work with Enter and Leave and sleep through WaitUntil, which under the
 * manual clock records its deadline and waits for the time to reach it. Advance moves the time,
 * then blocks until every entered thread sleeps again on a deadline still ahead.
 */
#include "platform/media/virtual/CameraClock.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace media::camera_clock {
namespace {

// A catch-up that takes longer than this is a camera thread that hangs.
constexpr auto kCatchUpLimit = std::chrono::seconds(10);

struct Manual {
  std::mutex mutex;
  std::condition_variable changed;
  bool active = false;
  Clock::time_point now;
  size_t running = 0;                         // camera threads between Enter and Leave
  std::multiset<Clock::time_point> sleepers;  // the times those waiting wait for
};

Manual& State() {
  static Manual manual;
  return manual;
}

}  // namespace

Clock::time_point Now() {
  Manual& m = State();
  std::lock_guard lock(m.mutex);
  return m.active ? m.now : Clock::now();
}

bool WaitUntil(Clock::time_point deadline, const std::function<bool()>& stopping,
               const std::function<bool(Clock::time_point)>& wait) {
  Manual& m = State();
  std::unique_lock lock(m.mutex);
  if (!m.active) {
    lock.unlock();
    return wait(deadline);
  }
  if (stopping()) return false;
  // Recorded so that Advance counts this thread as asleep.
  const auto sleeper = m.sleepers.insert(deadline);
  m.changed.notify_all();
  m.changed.wait(lock, [&] { return !m.active || m.now >= deadline || stopping(); });
  m.sleepers.erase(sleeper);
  m.changed.notify_all();
  if (stopping()) return false;
  // The clock went back to steady time mid-sleep, so the rest is slept through the caller's wait.
  if (!m.active) {
    lock.unlock();
    return wait(deadline);
  }
  return true;
}

void Enter() {
  Manual& m = State();
  std::lock_guard lock(m.mutex);
  ++m.running;
}

void Leave() {
  Manual& m = State();
  std::lock_guard lock(m.mutex);
  --m.running;
  m.changed.notify_all();
}

void Wake() {
  Manual& m = State();
  std::lock_guard lock(m.mutex);
  m.changed.notify_all();
}

void UseManualClock() {
  Manual& m = State();
  std::lock_guard lock(m.mutex);
  m.active = true;
  m.now = Clock::now();
}

void UseSteadyClock() {
  Manual& m = State();
  std::lock_guard lock(m.mutex);
  m.active = false;
  m.changed.notify_all();
}

bool Advance(std::chrono::milliseconds step) {
  Manual& m = State();
  std::unique_lock lock(m.mutex);
  m.now += step;
  m.changed.notify_all();
  // Caught up: every camera thread waits again, each for a time still ahead.
  return m.changed.wait_for(lock, kCatchUpLimit, [&] {
    // Say two threads entered and slept until T+33 ms and T+50 ms; after a 40 ms step from T, the
    // first must wake and either sleep again on a later deadline or Leave before this holds.
    return m.sleepers.size() == m.running && (m.sleepers.empty() || *m.sleepers.begin() > m.now);
  });
}

}  // namespace media::camera_clock
