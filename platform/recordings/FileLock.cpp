#include "platform/recordings/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <thread>
#include <utility>

namespace recordings {

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(std::exchange(other.m_error, 0)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = std::exchange(other.m_fd, -1);
    m_error = std::exchange(other.m_error, 0);
  }
  return *this;
}

FileLock FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait) {
  return Lock(AT_FDCWD, path.c_str(), wait);
}

FileLock FileLock::AcquireAt(int folder, const std::string& name) {
  return Lock(folder, name.c_str(), std::chrono::milliseconds(0));
}

FileLock FileLock::Lock(int folder, const char* name, std::chrono::milliseconds wait) {
  FileLock lock;
  // The type is told by the descriptor, not by the name looked at before:
  // what is opened is what is locked and read.
  const int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    lock.m_error = errno;
    return lock;
  }
  struct stat st {};
  const int typeError = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (typeError != 0) {
    close(fd);
    lock.m_error = typeError;
    return lock;
  }
  // No blocking flock(): a holder that never lets go must not stall the
  // caller, so a wait is a few short tries instead.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.m_fd = fd;
      return lock;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      lock.m_error = error;
      return lock;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void FileLock::Release() {
  if (m_fd >= 0) {
    // Closing the only descriptor of the open file drops its lock.
    close(m_fd);
    m_fd = -1;
  }
}

}  // namespace recordings
