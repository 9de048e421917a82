/*
 * Issues an ioctl through the node's ops, retrying on EINTR, and returns 0 or the errno, which is
 * logged unless the caller named it as expected.
 */
#include "platform/media/v4l2/Xioctl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace media {

int Xioctl(const NodeRef& node, unsigned long request, const char* name, void* arg, int quiet,
           int alsoQuiet) {
  int result;
  do {
    result = node.ops->Ioctl(node.fd, request, arg);
  } while (result == -1 && errno == EINTR);
  if (result != -1) return 0;
  // Saved at once, since the logging call may change errno.
  const int err = errno;
  if (err != quiet && err != alsoQuiet) LogDeviceError(node.path, name, err);
  return err;
}

void LogDeviceError(const char* node, const char* what, int err) {
  char text[128];
  // The GNU strerror_r returns its text rather than filling the buffer.
  const char* reason = strerror_r(err, text, sizeof text);
  std::fprintf(stderr, "morvane: %s: %s: %s\n", node, what, reason);
}

}  // namespace media
