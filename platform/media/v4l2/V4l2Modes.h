#pragma once
// What a V4L2 capture node offers, read with VIDIOC_ENUM_FMT,
// VIDIOC_ENUM_FRAMESIZES and VIDIOC_ENUM_FRAMEINTERVALS, and the frame
// interval it runs at (VIDIOC_G_PARM / VIDIOC_S_PARM).

#include <cstdint>
#include <vector>

#include "platform/media/v4l2/ModeChoice.h"
#include "platform/media/v4l2/Xioctl.h"

namespace media {

struct NodeOffers {
  std::vector<uint32_t> formats;  // every pixel format, in the driver's order
  // The modes of the formats we convert: each discrete size listed; of a
  // stepwise or continuous range only the size nearest the one asked for
  // (that size, else the smallest of the range that covers it, else the
  // range's largest). A driver that lists no sizes gets the size asked for.
  std::vector<ModeOffer> modes;
};

// Enumerates `node` aiming at `width` x `height`.
NodeOffers EnumerateModes(const NodeRef& node, int width, int height);

// The node's frame interval; unknown when the driver does not say.
Interval ReadInterval(const NodeRef& node);
// Asks for `interval`; 0 or the errno. A driver without frame rate control
// answers ENOTTY or EINVAL, which is not logged.
int WriteInterval(const NodeRef& node, Interval interval);

// "YUYV, MJPG, H264", for the log.
std::string FormatNames(const std::vector<uint32_t>& formats);

}  // namespace media
