/*
 * Walks each folder under root/AVI in name order, hands every regular .avi file whose name does
 * not start with '.' to RepairRecording, and collects its path and result.
 * RepairInterruptedRecordings runs that scan and reports it on stderr. Repair temporaries met on
 * the way are unlinked when their recording no longer exists. The stop token is checked before
 * each folder and each file, and is passed on into each repair.
 */
#include "platform/media/avi/RecordingScan.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace media::avi {
namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// symlink_status looks at the entry itself, so a symbolic link to a file is not regular, and a
// failed lookup is not regular either.
bool IsRegularFile(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type() == fs::file_type::regular;
}

// The entries of one folder, in name order; none when it cannot be read.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  // The first error ends the listing, keeping the entries read before it.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path() < b.path(); });
  return entries;
}

}  // namespace

std::vector<ScanEntry> ScanRecordings(const std::string& root, std::stop_token stop) {
  std::vector<ScanEntry> found;
  for (const fs::directory_entry& day : Entries(fs::path(root) / "AVI")) {
    if (stop.stop_requested()) break;
    std::error_code error;
    if (!day.is_directory(error)) continue;
    for (const fs::directory_entry& file : Entries(day.path())) {
      const std::string name = file.path().filename().string();
      // Dot names and non-regular entries all land here; only a regular entry with a repair
      // temporary's name is looked at further.
      if (name.empty() || name[0] == '.' || !IsRegularFile(file)) {
        std::string recording;
        if (IsRepairTemporaryName(name, &recording) && IsRegularFile(file)) {
          // A repair holds its recording's lock until its temporary is
          // renamed away; with the recording gone there is none to hold.
          struct stat st {};
          const fs::path owner = day.path() / recording;
          // Only a missing owner removes it; any other lstat failure keeps the temporary.
          if (lstat(owner.c_str(), &st) != 0 && errno == ENOENT) unlink(file.path().c_str());
        }
        continue;
      }
      if (!EndsWith(name, ".avi")) continue;
      const std::string path = file.path().string();
      if (stop.stop_requested()) break;
      found.push_back({path, RepairRecording(path, stop)});
    }
  }
  return found;
}

int RepairInterruptedRecordings(const std::string& root, std::stop_token stop) {
  int repaired = 0;
  for (const ScanEntry& entry : ScanRecordings(root, stop)) {
    const RepairResult& r = entry.result;
    // Other outcomes (busy, complete, stopped, nothing to keep, not an AVI) print nothing.
    if (r.code == RepairCode::kRepaired) {
      ++repaired;
      std::fprintf(stderr, "morvane: repaired %s: %lld frames%s%s\n", entry.path.c_str(),
                   static_cast<long long>(r.frames), r.detail.empty() ? "" : "; ",
                   r.detail.c_str());
    } else if (r.code == RepairCode::kFailed) {
      std::fprintf(stderr, "morvane: cannot repair %s: %s\n", entry.path.c_str(), r.detail.c_str());
    }
  }
  return repaired;
}

}  // namespace media::avi
