#include "platform/recordings/Repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/os/UniqueFd.h"
#include "platform/recordings/FileLock.h"

namespace recordings {
namespace {

constexpr const char* kTemporarySuffix = ".repair";

std::string ErrnoText(int error) { return std::strerror(error); }

RepairResult Result(RepairCode code, std::string detail = {}) {
  RepairResult result;
  result.code = code;
  result.detail = std::move(detail);
  return result;
}

std::string TemporaryName(const std::string& name) { return "." + name + kTemporarySuffix; }

// The temporary file, removed unless the repair handed it over.
class TemporaryFile {
 public:
  TemporaryFile(int folder, std::string name) : m_folder(folder), m_name(std::move(name)) {}
  ~TemporaryFile() {
    if (!m_kept) unlinkat(m_folder, m_name.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  void Keep() { m_kept = true; }

 private:
  int m_folder;
  std::string m_name;
  bool m_kept = false;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in `folder` is still the file `original` (not followed
// when it is a link).
bool StillNamed(int folder, const std::string& name, const struct stat& original) {
  struct stat now {};
  return fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, original);
}

// Writes the rebuilt file beside the cut one (open as `fd`) and puts it in
// the cut one's place.
RepairResult Replace(int folder, const std::string& name, const Format& format, int fd,
                     const struct stat& original, const std::stop_token& stop) {
  const std::string temporaryName = TemporaryName(name);
  os::UniqueFd outFd(openat(folder, temporaryName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600));
  if (outFd.Get() < 0)
    return Result(RepairCode::kFailed, "open " + temporaryName + ": " + ErrnoText(errno));
  TemporaryFile temporary(folder, temporaryName);

  const RebuildResult rebuilt = format.rebuild(fd, int64_t(original.st_size), outFd.Get(), stop);
  switch (rebuilt.code) {
    case RebuildResult::Code::kRebuilt:
      break;
    case RebuildResult::Code::kNothingToKeep:
      return Result(RepairCode::kNothingToKeep, rebuilt.detail);
    case RebuildResult::Code::kFailed:
      return Result(RepairCode::kFailed, rebuilt.detail);
    case RebuildResult::Code::kStopped:
      return Result(RepairCode::kStopped);
  }

  // The rebuilt file takes the cut one's owner, permissions and times. An
  // owner that cannot be given (a repair run by another user than the
  // recording's) does not keep the frames from being saved, but is said.
  std::string note;
  if (fchown(outFd.Get(), original.st_uid, original.st_gid) != 0) {
    if (errno != EPERM) return Result(RepairCode::kFailed, "fchown: " + ErrnoText(errno));
    note = "fchown " + std::to_string(original.st_uid) + ":" + std::to_string(original.st_gid) +
           ": " + ErrnoText(errno);
  }
  if (fchmod(outFd.Get(), original.st_mode & 07777) != 0)
    return Result(RepairCode::kFailed, "fchmod: " + ErrnoText(errno));
  const struct timespec times[2] = {original.st_atim, original.st_mtim};
  if (futimens(outFd.Get(), times) != 0)
    return Result(RepairCode::kFailed, "futimens: " + ErrnoText(errno));
  if (fsync(outFd.Get()) != 0) return Result(RepairCode::kFailed, "fsync: " + ErrnoText(errno));
  if (!outFd.Close()) return Result(RepairCode::kFailed, "close: " + ErrnoText(errno));

  // Only over the very file that was checked and read.
  if (!StillNamed(folder, name, original))
    return Result(RepairCode::kBusy, "replaced while being repaired");
  if (renameat(folder, temporaryName.c_str(), folder, name.c_str()) != 0)
    return Result(RepairCode::kFailed, "rename: " + ErrnoText(errno));
  temporary.Keep();

  RepairResult result = Result(RepairCode::kRepaired, std::move(note));
  result.frames = rebuilt.frames;
  // The rename itself reaches the disk with the folder.
  if (fsync(folder) != 0) {
    if (!result.detail.empty()) result.detail += "; ";
    result.detail += "fsync of the folder: " + ErrnoText(errno);
  }
  return result;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RepairResult RepairRecordingAt(int folder, const std::string& name, const Format& format,
                               std::stop_token stop) {
  FileLock lock = FileLock::AcquireAt(folder, name);
  if (!lock.Held()) {
    switch (lock.Error()) {
      case EWOULDBLOCK:
        return Result(RepairCode::kBusy, "locked");
      case ELOOP:   // a symbolic link
      case EINVAL:  // not a regular file
        return Result(RepairCode::kForeign);
      default:
        return Result(RepairCode::kFailed, "open: " + ErrnoText(lock.Error()));
    }
  }
  // The lock belongs to the file that was opened; the name must still be
  // that file's, or another repair has just put a rebuilt one there.
  struct stat locked {};
  if (fstat(lock.Fd(), &locked) != 0)
    return Result(RepairCode::kFailed, "fstat: " + ErrnoText(errno));
  if (!StillNamed(folder, name, locked))
    return Result(RepairCode::kBusy, "replaced while being opened");

  // No repair of this file runs while its lock is held here, so a
  // temporary of one is left over from a repair that was itself cut.
  unlinkat(folder, TemporaryName(name).c_str(), 0);

  const CheckResult check = format.check(lock.Fd(), stop);
  switch (check.state) {
    case RecordingState::kComplete:
      return Result(RepairCode::kComplete);
    case RecordingState::kEmpty:
      return Result(RepairCode::kNothingToKeep, "0 bytes");
    case RecordingState::kForeign:
      return Result(RepairCode::kForeign);
    case RecordingState::kUnreadable:
      return Result(RepairCode::kFailed, std::string(check.reason) + ": " + ErrnoText(check.error));
    case RecordingState::kStopped:
      return Result(RepairCode::kStopped);
    case RecordingState::kCut:
      break;
  }
  return Replace(folder, name, format, lock.Fd(), locked, stop);
}

RepairResult RepairRecording(const std::string& path, std::stop_token stop) {
  const os::UniqueFd folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0) return Result(RepairCode::kFailed, "open: " + ErrnoText(errno));
  const std::string name = NameOf(path);
  const Format* format = FormatOfName(name);
  return RepairRecordingAt(folder.Get(), name, format ? *format : Avi(), stop);
}

CheckResult CheckRecording(const std::string& path, std::stop_token stop) {
  const Format* format = FormatOfName(NameOf(path));
  const os::UniqueFd fd(
      open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) {
    if (errno == ELOOP) return {RecordingState::kForeign, "", 0};
    return {RecordingState::kUnreadable, "open", errno};
  }
  return (format ? *format : Avi()).check(fd.Get(), stop);
}

std::string RepairTemporaryPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return folder + TemporaryName(NameOf(path));
}

bool IsRepairTemporaryName(const std::string& name, std::string* recording) {
  const size_t suffix = std::strlen(kTemporarySuffix);
  if (name.size() <= 1 + suffix || !name.starts_with('.') || !name.ends_with(kTemporarySuffix))
    return false;
  if (recording) *recording = name.substr(1, name.size() - 1 - suffix);
  return true;
}

const char* RepairCodeName(RepairCode code) {
  switch (code) {
    case RepairCode::kRepaired:
      return "repaired";
    case RepairCode::kComplete:
      return "complete";
    case RepairCode::kBusy:
      return "busy";
    case RepairCode::kNothingToKeep:
      return "nothing to keep";
    case RepairCode::kForeign:
      return "not a recording";
    case RepairCode::kFailed:
      return "failed";
    case RepairCode::kStopped:
      return "stopped";
  }
  return "?";
}

}  // namespace recordings
