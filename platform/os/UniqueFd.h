#pragma once
// The one owner of a plain file descriptor: closed when the owner goes.

#include <unistd.h>

#include <utility>

namespace os {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : m_fd(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return m_fd; }
  // Closes now and reports close()'s own failure (a late write error).
  bool Close() {
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || close(fd) == 0;
  }
  // close() is not retried on EINTR: on Linux the descriptor is gone either way.
  void Reset() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd;
};

}  // namespace os
