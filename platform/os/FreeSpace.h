#pragma once
// How much room is left for a recording on the file system that holds it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace os {

// Bytes the calling process may still write to the file system holding
// `path`, or its nearest existing parent folder (statvfs: the blocks free
// to unprivileged users; root may also fill the reserved ones). False when
// it cannot be told.
bool FreeBytes(const std::string& path, uint64_t& bytes);

// Tests: answers FreeBytes instead of the file system.
using FreeBytesSource = std::function<bool(const std::string& path, uint64_t& bytes)>;
void SetFreeBytesForTesting(FreeBytesSource source);
void ClearFreeBytesForTesting();

// Tests: the watches made from now on wait out their period on a clock the
// test moves by hand, until UseSteadyFreeSpaceClock. AdvanceFreeSpaceClock
// moves it and returns once every such watch has taken the readings due by
// then and waits for a later time (false when one did not within a few
// seconds of real time); it also waits for a new watch's first reading.
void UseManualFreeSpaceClock();
void UseSteadyFreeSpaceClock();
bool AdvanceFreeSpaceClock(std::chrono::milliseconds step);

// Reads the free space of one file system from a thread of its own, at once
// and then once a period, so the reading (which a slow or network file
// system may hold up) never holds up its reader. The latest reading is
// taken without waiting.
class FreeSpaceWatch {
 public:
  explicit FreeSpaceWatch(std::string path,
                          std::chrono::milliseconds period = std::chrono::seconds(1));
  ~FreeSpaceWatch();
  FreeSpaceWatch(const FreeSpaceWatch&) = delete;
  FreeSpaceWatch& operator=(const FreeSpaceWatch&) = delete;

  // The latest reading; nullopt before the first, or when none could be made.
  std::optional<uint64_t> Latest() const;

 private:
  void Run();
  void RunOnManualClock();

  const std::string m_path;
  const std::chrono::milliseconds m_period;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  const bool m_manualClock;
  std::optional<uint64_t> m_latest;
  std::thread m_thread;  // last: starts once everything it reads exists
};

}  // namespace os
