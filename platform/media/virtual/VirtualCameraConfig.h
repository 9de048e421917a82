#pragma once
// What the virtual cameras are, read from MORVANE_VIRTUAL_CAMERAS.
//
// The value is either a count or a list:
//   unset, "" or "0"   no virtual camera
//   "N" (1 to 8)       N default cameras: "Morvane Virtual Camera",
//                      "Morvane Virtual Camera 2", ...
//   "entry;entry;..."  one camera per entry, where an entry is
//                      name[:format[:WIDTHxHEIGHT[@FPS][:options]]]
//                      format YUYV, MJPG, BGR3, NV12 or YU12; WIDTH even,
//                      64 to 4096; HEIGHT 48 to 4096 (even for NV12, YU12); FPS 1 to 120, up to
//                      three decimals (7.5). An empty or missing field takes the default (YUYV,
//                      640x480, 25).
//   options, comma-separated, for trying the faults of real cameras:
//     busy        opening fails as with a camera another program holds
//     gone=N      unplugged after N frames: the stream ends as an unplugged
//                 node's does and the camera leaves the device list
//     back=MS     ... and is plugged in again MS milliseconds later
//     stall=N     delivers nothing for a while after N frames
//     stallms=MS  ... for MS milliseconds (3000 unless given)
// An entry that does not parse is left out (with a line on stderr).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/CaptureDevice.h"

namespace media {

struct VirtualCameraConfig {
  std::string name = "Morvane Virtual Camera";
  uint32_t fourcc = kPixYUYV;
  int width = 640;
  int height = 480;
  // Frames a second as a fraction: 25/1, or 15/2 for 7.5.
  uint32_t fpsNumerator = 25;
  uint32_t fpsDenominator = 1;
  // Faults; -1: never.
  bool busy = false;
  int64_t goneAfterFrames = -1;
  int64_t backAfterMs = -1;
  int64_t stallAfterFrames = -1;
  int64_t stallMs = 3000;

  double Fps() const { return double(fpsNumerator) / fpsDenominator; }
};

std::vector<VirtualCameraConfig> ParseVirtualCameras(std::string_view value);

// The configuration from the environment, read at every call.
std::vector<VirtualCameraConfig> VirtualCamerasFromEnvironment();

}  // namespace media
