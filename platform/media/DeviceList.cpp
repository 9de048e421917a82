// The capture device list: the real V4L2 nodes first, then the virtual
// cameras, unless a test has put its own lister in place; devices of one
// name told apart.

#include <algorithm>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/media/CaptureDevice.h"
#include "platform/media/v4l2/V4l2DeviceList.h"
#include "platform/media/virtual/VirtualCameraList.h"

namespace media {
namespace {

std::mutex gListerMutex;
DeviceLister gLister;  // empty: the default list

std::vector<DeviceEntry> DefaultDevices() {
  std::vector<DeviceEntry> devices = ListV4l2Devices();
  std::vector<DeviceEntry> virtualCameras = ListVirtualCameras();
  for (DeviceEntry& entry : virtualCameras) devices.push_back(std::move(entry));
  return devices;
}

// Where the device at `position` of a group of same-named devices is
// plugged in: its USB port when no other device of the group is on a port
// of the same path (two controllers each have a port 1), else its node;
// empty when it has neither.
std::string Place(const std::vector<DeviceEntry>& devices, const std::vector<size_t>& group,
                  size_t position) {
  const DeviceEntry& device = devices[group[position]];
  const std::string port = UsbPortName(device.busInfo);
  if (!port.empty()) {
    const bool shared = std::any_of(group.begin(), group.end(), [&](size_t other) {
      return other != group[position] && UsbPortName(devices[other].busInfo) == port;
    });
    if (!shared || device.node.empty()) return port;
  }
  return device.node;
}

}  // namespace

std::string UsbPortName(const std::string& busInfo) {
  // usb_make_path(): "usb-" bus name "-" port path, the port path being the
  // hub ports from the root down, joined by dots ("1.2"). The bus name may
  // hold dashes itself ("xhci-hcd.0.auto").
  constexpr std::string_view prefix = "usb-";
  if (busInfo.compare(0, prefix.size(), prefix) != 0) return {};
  const size_t dash = busInfo.rfind('-');
  if (dash < prefix.size()) return {};
  const std::string path = busInfo.substr(dash + 1);
  const bool wellFormed = !path.empty() && path.front() != '.' && path.back() != '.' &&
                          path.find("..") == std::string::npos &&
                          std::all_of(path.begin(), path.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  return wellFormed ? "USB " + path : std::string();
}

void TellApartSameNames(std::vector<DeviceEntry>& devices) {
  std::map<std::string, std::vector<size_t>> byName;
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i].nameReadable) byName[devices[i].name].push_back(i);
  for (const auto& [name, group] : byName) {
    if (group.size() < 2) continue;
    std::vector<std::string> places;
    for (size_t k = 0; k < group.size(); ++k) places.push_back(Place(devices, group, k));
    int number = 0;
    for (size_t k = 0; k < group.size(); ++k) {
      const std::string place = places[k].empty() ? std::to_string(++number) : places[k];
      devices[group[k]].name = name + " (" + place + ")";
    }
  }
}

std::vector<DeviceEntry> ListCaptureDevices() {
  DeviceLister lister;
  {
    std::lock_guard lock(gListerMutex);
    lister = gLister;
  }
  // Called outside the lock so a lister may itself take time or list again.
  std::vector<DeviceEntry> devices = lister ? lister() : DefaultDevices();
  TellApartSameNames(devices);
  return devices;
}

void SetDeviceLister(DeviceLister lister) {
  std::lock_guard lock(gListerMutex);
  gLister = std::move(lister);
}

}  // namespace media
