// The check and the repair of a recording, on whatever bytes a file named
// like one may hold.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "fuzz/entries/FuzzEntries.h"
#include "platform/os/UniqueFd.h"
#include "platform/recordings/AviCheck.h"
#include "platform/recordings/Repair.h"

namespace fuzz {
namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// One scratch folder for the process, in memory when /dev/shm is there.
const std::string& Scratch() {
  static const std::string folder = [] {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(base) + "/morvane-fuzz-XXXXXX";
      if (mkdtemp(pattern.data())) return pattern;
    }
    std::perror("morvane-fuzz: mkdtemp");
    std::abort();
  }();
  return folder;
}

// A repair is given this long before it is asked to stop, as the session's
// end would; a stop answered late is a finding of its own.
constexpr auto kRepairTime = std::chrono::milliseconds(800);

}  // namespace

int AviCheck(const uint8_t* data, size_t size) {
  const os::UniqueFd fd(memfd_create("avi-check", MFD_CLOEXEC));
  if (fd.Get() < 0 || !WriteAll(fd.Get(), data, size)) return 0;
  recordings::avi::Check(fd.Get());
  return 0;
}

int AviRepair(const uint8_t* data, size_t size) {
  const std::string path = Scratch() + "/f.avi";
  {
    const os::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0 || !WriteAll(fd.Get(), data, size)) return 0;
  }
  std::stop_source stop;
  std::mutex mutex;
  std::condition_variable_any done;
  std::jthread watchdog([&](std::stop_token finished) {
    std::unique_lock lock(mutex);
    done.wait_for(lock, finished, kRepairTime, [] { return false; });
    if (!finished.stop_requested()) stop.request_stop();
  });
  const recordings::RepairResult result = recordings::RepairRecording(path, stop.get_token());
  watchdog.request_stop();
  watchdog.join();
  // What a repair puts in place is complete, or the next start would
  // rewrite it again.
  if (result.code == recordings::RepairCode::kRepaired &&
      recordings::CheckRecording(path).state != recordings::RecordingState::kComplete) {
    std::fprintf(stderr, "morvane-fuzz: a repaired file is not complete\n");
    std::abort();
  }
  if (result.code == recordings::RepairCode::kRepaired && result.frames <= 0) std::abort();
  // Nor is a temporary ever left behind.
  if (access(recordings::RepairTemporaryPath(path).c_str(), F_OK) == 0) {
    std::fprintf(stderr, "morvane-fuzz: a repair left its temporary\n");
    std::abort();
  }
  unlink(path.c_str());
  return 0;
}

}  // namespace fuzz
