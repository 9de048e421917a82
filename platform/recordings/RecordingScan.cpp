#include "platform/recordings/RecordingScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/os/UniqueFd.h"

namespace recordings {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the open folder `folder`, in byte order; none when it
// cannot be read. The folder's own descriptor stays open and unmoved.
std::vector<std::string> Names(int folder) {
  std::vector<std::string> names;
  const int copy = openat(folder, ".", kFolderFlags);
  if (copy < 0) return names;
  DIR* dir = fdopendir(copy);
  if (!dir) {
    close(copy);
    return names;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool IsRegular(int folder, const std::string& name) {
  struct stat st {};
  return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

void ScanDay(int day, const std::string& dayPath, const Format& format, const std::stop_token& stop,
             std::vector<ScanEntry>& found) {
  const std::string extension = format.extension;
  for (const std::string& name : Names(day)) {
    if (stop.stop_requested()) return;
    std::string recording;
    if (IsRepairTemporaryName(name, &recording)) {
      // A repair holds its recording's lock until its temporary is
      // renamed away; with the recording gone there is none to hold.
      struct stat st {};
      if (IsRegular(day, name) && fstatat(day, recording.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
          errno == ENOENT)
        unlinkat(day, name.c_str(), 0);
      continue;
    }
    if (name[0] == '.' || FormatOfName(name) != &format) continue;
    // A quick look passes over what is plainly no recording; the repair
    // itself opens the file without following or blocking and tells its
    // type from the descriptor, should the name have changed meanwhile.
    if (!IsRegular(day, name)) continue;
    found.push_back({dayPath + "/" + name, RepairRecordingAt(day, name, format, stop)});
  }
}

}  // namespace

std::vector<ScanEntry> ScanRecordings(const std::string& root, std::stop_token stop) {
  std::vector<ScanEntry> found;
  const os::UniqueFd rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.Get() < 0) return found;
  for (const Format* format : Formats()) {
    // The format folder is where the recorder writes, link or not; what
    // is below it is never followed out of it.
    const os::UniqueFd top(
        openat(rootFd.Get(), format->folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.Get() < 0) continue;
    const std::string topPath = RecordingsFolder(root, *format);
    for (const std::string& name : Names(top.Get())) {
      if (stop.stop_requested()) return found;
      const os::UniqueFd day(openat(top.Get(), name.c_str(), kFolderFlags));
      if (day.Get() < 0) continue;  // a file, a link, or unreadable
      ScanDay(day.Get(), topPath + "/" + name, *format, stop, found);
    }
  }
  return found;
}

int RepairInterruptedRecordings(const std::string& root, std::stop_token stop) {
  int repaired = 0;
  for (const ScanEntry& entry : ScanRecordings(root, stop)) {
    const RepairResult& r = entry.result;
    if (r.code == RepairCode::kRepaired) {
      ++repaired;
      std::fprintf(stderr, "morvane: repaired %s: %lld frames%s%s\n", LogText(entry.path).c_str(),
                   static_cast<long long>(r.frames), r.detail.empty() ? "" : "; ",
                   LogText(r.detail).c_str());
    } else if (r.code == RepairCode::kFailed) {
      std::fprintf(stderr, "morvane: cannot repair %s: %s\n", LogText(entry.path).c_str(),
                   LogText(r.detail).c_str());
    }
  }
  return repaired;
}

std::string LogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace recordings
