#pragma once
// The V4L2 capture nodes present now, in ascending /dev/videoN order.

#include <memory>
#include <string>
#include <vector>

#include "platform/media/CaptureDevice.h"
#include "platform/media/v4l2/DeviceOps.h"

namespace media {

// The paths of the videoN entries of `dir`, by ascending N (video2 before video10).
std::vector<std::string> VideoNodePaths(const std::string& dir);

// Where the system describes nodes it does not let us open: sysfs
// (class/video4linux/videoN/{name,index,dev}) and udev's database of
// device properties (c<major>:<minor> files).
struct NodeDescriptions {
  std::string sysfs = "/sys";
  std::string udevData = "/run/udev/data";
};

// One entry for each of `paths` that is a video capture node, in the order
// given: named by its card, opened afresh through `ops` by `open`. A node
// that exists but may not be opened (no permission, or held by a driver
// that opens only once) is listed by the name sysfs gives it when the
// system shows it is a capture interface; opening it then fails with that
// errno, so the operator can be told why.
std::vector<DeviceEntry> ListV4l2Devices(std::shared_ptr<DeviceOps> ops,
                                         const std::vector<std::string>& paths,
                                         const NodeDescriptions& described = {});

// The nodes of /dev through the real system calls.
std::vector<DeviceEntry> ListV4l2Devices();

}  // namespace media
