/*
 * Reports the free bytes under a path, and FreeSpaceWatch keeps that figure fresh on its own
 * thread. FreeBytes uses a source a test installed, or statvfs otherwise. A watch rereads every
 * period, on steady time or on a shared hand-moved clock if that was on when the watch was built.
 * On that clock each watch counts as busy while reading and records its next due time while
 * asleep, so AdvanceFreeSpaceClock can wait until every watch due by the new time has taken its
 * reading.
 */
#include "platform/os/FreeSpace.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>

namespace os {
namespace {

std::mutex g_sourceMutex;
FreeBytesSource g_source;

// Walks up on ENOENT or ENOTDIR: "/srv/rec/today" tries "/srv/rec", then "/srv", then "/". A
// relative path without a slash fails.
bool FreeBytesOf(std::string path, uint64_t& bytes) {
  struct statvfs fs {};
  // A recording folder not made yet lies on its parent's file system.
  while (statvfs(path.c_str(), &fs) != 0) {
    const auto slash = path.find_last_of('/');
    if ((errno != ENOENT && errno != ENOTDIR) || slash == std::string::npos) return false;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  // Root may also use the reserved blocks, so it counts f_bfree; other users count f_bavail. Both
  // are in units of f_frsize.
  const uint64_t blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
  bytes = blocks * uint64_t(fs.f_frsize);
  return true;
}

// The hand-moved clock of tests, shared by every watch made on it.
struct ManualClock {
  std::mutex mutex;
  std::condition_variable changed;
  bool on = false;
  std::chrono::steady_clock::duration now{};
  int busy = 0;  // watches reading, or with a reading due
  // When each sleeping watch reads next: a watch whose time has come counts
  // as busy before its thread has even woken.
  std::multiset<std::chrono::steady_clock::duration> sleeping;
  // Settled means no watch is reading and no sleeper is due at or before now.
  bool Settled() const { return busy == 0 && (sleeping.empty() || *sleeping.begin() > now); }
};

ManualClock& Manual() {
  static ManualClock clock;
  return clock;
}

bool UsingManualClock() {
  std::lock_guard lock(Manual().mutex);
  return Manual().on;
}

}  // namespace

void UseManualFreeSpaceClock() {
  std::lock_guard lock(Manual().mutex);
  Manual().on = true;
}

void UseSteadyFreeSpaceClock() {
  std::lock_guard lock(Manual().mutex);
  Manual().on = false;
}

bool AdvanceFreeSpaceClock(std::chrono::milliseconds step) {
  ManualClock& clock = Manual();
  std::unique_lock lock(clock.mutex);
  clock.now += step;
  clock.changed.notify_all();
  // False when the watches are not settled within 10 seconds of real time. The predicate is
  // checked before the first wait.
  return clock.changed.wait_for(lock, std::chrono::seconds(10), [&] { return clock.Settled(); });
}

bool FreeBytes(const std::string& path, uint64_t& bytes) {
  // The source is copied under the lock and called without it.
  FreeBytesSource source;
  {
    std::lock_guard lock(g_sourceMutex);
    source = g_source;
  }
  return source ? source(path, bytes) : FreeBytesOf(path, bytes);
}

void SetFreeBytesForTesting(FreeBytesSource source) {
  std::lock_guard lock(g_sourceMutex);
  g_source = std::move(source);
}

void ClearFreeBytesForTesting() { SetFreeBytesForTesting(nullptr); }

FreeSpaceWatch::FreeSpaceWatch(std::string path, std::chrono::milliseconds period)
    : m_path(std::move(path)), m_period(period), m_manualClock(UsingManualClock()) {
  if (m_manualClock) {
    std::lock_guard lock(Manual().mutex);
    // Counted before the thread starts, so an Advance made straight after construction waits for
    // the first reading.
    ++Manual().busy;  // until its first reading
  }
  m_thread =
      std::thread(m_manualClock ? &FreeSpaceWatch::RunOnManualClock : &FreeSpaceWatch::Run, this);
}

FreeSpaceWatch::~FreeSpaceWatch() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  // A manual-clock watch sleeps on clock.changed, not m_wake. Notifying under the clock's mutex
  // cannot slip between its predicate check and its wait.
  if (m_manualClock) {
    std::lock_guard lock(Manual().mutex);
    Manual().changed.notify_all();
  }
  m_thread.join();
}

std::optional<uint64_t> FreeSpaceWatch::Latest() const {
  std::lock_guard lock(m_mutex);
  return m_latest;
}

void FreeSpaceWatch::Run() {
  std::unique_lock lock(m_mutex);
  // Reads without m_mutex so Latest is not blocked meanwhile. A failed read clears m_latest to
  // empty.
  while (!m_stopping) {
    lock.unlock();
    uint64_t bytes = 0;
    const bool read = FreeBytes(m_path, bytes);
    lock.lock();
    m_latest = read ? std::optional<uint64_t>(bytes) : std::nullopt;
    m_wake.wait_for(lock, m_period, [this] { return m_stopping; });
  }
}

}  // namespace os

namespace os {

void FreeSpaceWatch::RunOnManualClock() {
  ManualClock& clock = Manual();
  auto stopping = [this] {
    std::lock_guard lock(m_mutex);
    return m_stopping;
  };
  std::unique_lock clockLock(clock.mutex);
  // The first reading is taken at once, and later ones are due on a grid from here.
  auto due = clock.now;
  while (!stopping()) {
    clockLock.unlock();
    uint64_t bytes = 0;
    const bool read = FreeBytes(m_path, bytes);
    {
      std::lock_guard lock(m_mutex);
      m_latest = read ? std::optional<uint64_t>(bytes) : std::nullopt;
    }
    clockLock.lock();
    // The due time steps from the last due time, not from now. With a 100 ms period, an Advance of
    // 250 ms yields readings due at 100 and 200 back to back, then a sleep until 300.
    due += m_period;
    if (due > clock.now) {
      // Recorded as sleeping before the busy count drops, so Settled never misses a watch with a
      // reading due.
      const auto sleeping = clock.sleeping.insert(due);
      --clock.busy;
      clock.changed.notify_all();
      clock.changed.wait(clockLock, [&] { return stopping() || clock.now >= due; });
      clock.sleeping.erase(sleeping);
      ++clock.busy;
    }
  }
  // Releases the busy count held since construction or the last wake, so an Advance no longer
  // waits for a stopped watch.
  --clock.busy;
  clock.changed.notify_all();
}

}  // namespace os
