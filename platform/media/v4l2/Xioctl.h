#pragma once
// The one way the V4L2 code issues an ioctl: EINTR is retried, the result
// is 0 or the errno, and a failure goes to the developer log with the node
// and the ioctl's name ("morvane: /dev/video0: VIDIOC_DQBUF: No such device").

#include "platform/media/v4l2/DeviceOps.h"

namespace media {

// An open device node as the V4L2 code addresses it. Borrowed: the owner of
// the descriptor (a DeviceFd) outlives every NodeRef made from it.
struct NodeRef {
  DeviceOps* ops = nullptr;
  int fd = -1;
  const char* path = "";  // for the log
};

// `quiet` and `alsoQuiet` are errnos the caller expects (EINVAL at the end of
// an enumeration, ENOTTY from a driver without the call, EAGAIN from a
// non-blocking dequeue) and are not logged.
int Xioctl(const NodeRef& node, unsigned long request, const char* name, void* arg, int quiet = 0,
           int alsoQuiet = 0);

// Writes one developer log line to stderr: "morvane: <node>: <what>: <errno text>".
void LogDeviceError(const char* node, const char* what, int err);

}  // namespace media

// Names the request after its macro for the log.
#define MEDIA_IOCTL(node, request, arg, ...) \
  ::media::Xioctl((node), (request), #request, (arg)__VA_OPT__(, ) __VA_ARGS__)
