#pragma once
// An exclusive advisory lock on one recording, held for the object's life.
//
// A running recording holds the lock on its own file; anything that would
// change recordings (the repair of interrupted ones) takes it first and
// leaves a file alone whose lock is held elsewhere. flock() locks belong to
// the open file, not to the process, so two holders in one process exclude
// each other too, and the kernel drops the lock when its holder dies.
//
// Only a regular file is locked, and a symbolic link in the last part of
// the name is never followed; the open never blocks (a FIFO put in the
// file's place is opened without waiting for a writer, then refused).

#include <chrono>
#include <string>

namespace recordings {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens the existing file at `path` (never creates one) and takes its
  // lock, trying again for up to `wait` while another holder has it. On
  // failure Held() is false and Error() is the errno: EWOULDBLOCK when the
  // lock is held elsewhere, ENOENT when there is no file, ELOOP for a
  // symbolic link, EINVAL for anything but a regular file.
  static FileLock Acquire(const std::string& path,
                          std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  // The same for `name` in the open folder `folder`, without waiting.
  static FileLock AcquireAt(int folder, const std::string& name);

  bool Held() const { return m_fd >= 0; }
  int Error() const { return m_error; }
  // The locked file, open for reading; -1 when not held. Stays the same
  // file even if its name is later given to another one.
  int Fd() const { return m_fd; }

  // Gives the lock up (and closes the file) now; also done by the destructor.
  void Release();

 private:
  static FileLock Lock(int folder, const char* name, std::chrono::milliseconds wait);

  int m_fd = -1;
  int m_error = 0;
};

}  // namespace recordings
