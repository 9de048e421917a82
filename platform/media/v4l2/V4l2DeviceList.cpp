#include "platform/media/v4l2/V4l2DeviceList.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/media/v4l2/DeviceFd.h"
#include "platform/media/v4l2/V4l2Device.h"

namespace media {
namespace {

// N of "videoN", or -1 for any other name.
long NodeNumber(const std::string& name) {
  constexpr std::string_view prefix = "video";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  long number = -1;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  const auto [end, ec] = std::from_chars(first, last, number);
  return ec == std::errc() && end == last && number >= 0 ? number : -1;
}

// The first line of a small text file; empty when it cannot be read.
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return line;
}

// What udev recorded of the node's V4L2 capabilities (":capture:",
// ":video_output:", ...); empty when it recorded nothing.
std::string UdevCapabilities(const NodeDescriptions& described, const std::string& devNumbers) {
  if (devNumbers.empty()) return {};
  std::ifstream in(std::filesystem::path(described.udevData) / ("c" + devNumbers));
  constexpr std::string_view key = "E:ID_V4L_CAPABILITIES=";
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
  }
  return {};
}

// The node's folder in sysfs (class/video4linux/videoN).
std::filesystem::path SysfsNode(const NodeDescriptions& described, const std::string& path) {
  return std::filesystem::path(described.sysfs) / "class" / "video4linux" /
         std::filesystem::path(path).filename();
}

// The bus_info a USB camera's driver would give the node, worked out from
// where sysfs puts its device: .../<controller>/usbN/N-P/N-P:C.I, whose
// port path P ("1.2") follows the bus number. Empty for any other bus.
std::string UsbBusInfoFromSysfs(const std::filesystem::path& node) {
  std::error_code ec;
  const std::filesystem::path device = std::filesystem::canonical(node / "device", ec);
  if (ec) return {};
  std::string controller, previous, portPath;
  bool inUsb = false;
  for (const auto& part : device) {
    const std::string name = part.string();
    if (!inUsb && name.size() > 3 && name.compare(0, 3, "usb") == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos) {
      inUsb = true;
      controller = previous;
    } else if (inUsb) {
      // A device "N-P"; its interfaces "N-P:C.I" name the port path again.
      const size_t dash = name.find('-');
      if (dash != std::string::npos && name.find(':') == std::string::npos)
        portPath = name.substr(dash + 1);
    }
    previous = name;
  }
  if (controller.empty() || portPath.empty()) return {};
  return "usb-" + controller + "-" + portPath;
}

// The name of a node we may not open, when the system shows it is a
// capture interface; empty otherwise. udev probed every node as root and
// recorded its capabilities; without that record, the node's index tells
// it: a camera's picture is its first interface (index 0), the metadata
// node that follows it is index 1.
std::string DescribedCaptureName(const NodeDescriptions& described, const std::string& path) {
  const std::filesystem::path node = SysfsNode(described, path);
  std::error_code ec;
  if (!std::filesystem::is_directory(node, ec)) return {};
  const std::string capabilities = UdevCapabilities(described, FirstLine(node / "dev"));
  const bool capture = capabilities.empty() ? FirstLine(node / "index") == "0"
                                            : capabilities.find(":capture:") != std::string::npos;
  if (!capture) return {};
  const std::string name = FirstLine(node / "name");
  return name.empty() ? path : name;
}

DeviceEntry NodeEntry(std::shared_ptr<DeviceOps> ops, const std::string& path, std::string name,
                      std::string busInfo) {
  DeviceEntry entry;
  entry.name = std::move(name);
  entry.node = path;
  entry.busInfo = std::move(busInfo);
  entry.open = [ops, path](int& err) -> std::unique_ptr<CaptureDevice> {
    return V4l2Device::Open(ops, path, err);
  };
  return entry;
}

}  // namespace

std::vector<std::string> VideoNodePaths(const std::string& dir) {
  std::vector<std::pair<long, std::string>> nodes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (long number = NodeNumber(name); number >= 0)
      nodes.emplace_back(number, entry.path().string());
  }
  std::sort(nodes.begin(), nodes.end());
  std::vector<std::string> paths;
  for (auto& node : nodes) paths.push_back(std::move(node.second));
  return paths;
}

std::vector<DeviceEntry> ListV4l2Devices(std::shared_ptr<DeviceOps> ops,
                                         const std::vector<std::string>& paths,
                                         const NodeDescriptions& described) {
  std::vector<DeviceEntry> devices;
  for (const std::string& path : paths) {
    int err = 0;
    DeviceFd fd = OpenDevice(ops, path, err);
    if (!fd.Valid()) {
      if (err != EACCES && err != EPERM && err != EBUSY) continue;
      if (std::string name = DescribedCaptureName(described, path); !name.empty()) {
        devices.push_back(
            NodeEntry(ops, path, std::move(name), UsbBusInfoFromSysfs(SysfsNode(described, path))));
      }
      continue;
    }
    NodeInfo info;
    if (QueryNode(fd.Ref(), info) != 0 || !info.capture) continue;
    // A driver that leaves its card name empty still names the node.
    devices.push_back(NodeEntry(ops, path, info.card.empty() ? path : info.card, info.busInfo));
  }
  return devices;
}

std::vector<DeviceEntry> ListV4l2Devices() {
  return ListV4l2Devices(SystemDeviceOps(), VideoNodePaths("/dev"));
}

}  // namespace media
