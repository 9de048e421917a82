/*
 * Maps a platform result to the cause the operator is told, testing success and the no-format code
 * before the errno mapping.
 */
#include "capture/CameraFault.h"

#include <cerrno>

#include "platform/media/dshow.h"

CameraFault CameraFaultFromResult(HRESULT hr) {
  if (SUCCEEDED(hr)) return CameraFault::None;
  // This code is matched before the errno mapping, so it never falls to Unknown.
  if (hr == VFW_E_NO_ACCEPTABLE_TYPES) return CameraFault::NoFormat;
  switch (media::ErrnoFromHResult(hr)) {
    case EBUSY:
      return CameraFault::Busy;
    case EACCES:
    case EPERM:
      return CameraFault::NoPermission;
    default:
      return CameraFault::Unknown;
  }
}
