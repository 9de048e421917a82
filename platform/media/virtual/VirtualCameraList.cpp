#include "platform/media/virtual/VirtualCameraList.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "platform/media/virtual/CameraClock.h"
#include "platform/media/virtual/VirtualCamera.h"
#include "platform/media/virtual/VirtualCameraConfig.h"

namespace media {
namespace {

using Clock = std::chrono::steady_clock;

// When each camera configured to go away went, by its place in the list
// and name; a camera is listed again once its time away is over.
std::mutex gUnpluggedMutex;
std::map<std::string, Clock::time_point> gUnplugged;

std::string Key(size_t position, const VirtualCameraConfig& config) {
  return std::to_string(position) + ":" + config.name;
}

bool Unplugged(const std::string& key, const VirtualCameraConfig& config) {
  std::lock_guard lock(gUnpluggedMutex);
  const auto gone = gUnplugged.find(key);
  if (gone == gUnplugged.end()) return false;
  if (config.backAfterMs >= 0 &&
      camera_clock::Now() >= gone->second + std::chrono::milliseconds(config.backAfterMs)) {
    gUnplugged.erase(gone);
    return false;
  }
  return true;
}

}  // namespace

std::vector<DeviceEntry> ListVirtualCameras() {
  std::vector<DeviceEntry> devices;
  const std::vector<VirtualCameraConfig> configs = VirtualCamerasFromEnvironment();
  for (size_t i = 0; i < configs.size(); ++i) {
    const VirtualCameraConfig& config = configs[i];
    const std::string key = Key(i, config);
    if (Unplugged(key, config)) continue;
    DeviceEntry entry;
    entry.name = config.name;
    entry.open = [config, key](int& err) -> std::unique_ptr<CaptureDevice> {
      if (config.busy) {
        // As a V4L2 node that another program streams from answers.
        std::fprintf(stderr, "morvane: %s: VIDIOC_S_FMT: Device or resource busy\n",
                     config.name.c_str());
        err = EBUSY;
        return nullptr;
      }
      return std::make_unique<VirtualCamera>(config, [key] {
        std::lock_guard lock(gUnpluggedMutex);
        gUnplugged[key] = camera_clock::Now();
      });
    };
    devices.push_back(std::move(entry));
  }
  return devices;
}

void ForgetUnpluggedVirtualCameras() {
  std::lock_guard lock(gUnpluggedMutex);
  gUnplugged.clear();
}

}  // namespace media
