#include "platform/media/v4l2/V4l2Modes.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/media/PixelFormats.h"

namespace media {
namespace {

// Drivers end their lists with EINVAL; these bounds keep a driver that
// never does from holding us.
constexpr uint32_t kMaxFormats = 64;
constexpr uint32_t kMaxSizes = 256;
constexpr uint32_t kMaxIntervals = 64;

Interval FromFract(const v4l2_fract& f) { return {f.numerator, f.denominator}; }

// The point of `min + k * step` (k >= 0, not past `max`) nearest to
// `wanted` from above, or the last point when every point is below it.
// Drivers may name bounds up to 2^32 - 1 or give them the wrong way round:
// the range is taken as far as an int reaches, and 0 (no usable size) when
// it starts beyond that.
int StepNear(uint32_t min, uint32_t max, uint32_t step, int wanted) {
  if (step == 0) step = 1;
  if (min > max) std::swap(min, max);
  const uint64_t low = min;
  const uint64_t high = std::min<uint64_t>(max, INT_MAX);
  if (low > high) return 0;
  const uint64_t last = low + (high - low) / step * step;
  if (wanted <= int64_t(low)) return int(low);
  const uint64_t k = (uint64_t(wanted) - low + step - 1) / step;
  return int(std::min(low + k * step, last));
}

IntervalOffer EnumerateIntervals(const NodeRef& node, uint32_t fourcc, int width, int height) {
  IntervalOffer offer;
  for (uint32_t i = 0; i < kMaxIntervals; ++i) {
    v4l2_frmivalenum ival{};
    ival.index = i;
    ival.pixel_format = fourcc;
    ival.width = uint32_t(width);
    ival.height = uint32_t(height);
    // ENOTTY: the driver does not enumerate intervals at all.
    if (MEDIA_IOCTL(node, VIDIOC_ENUM_FRAMEINTERVALS, &ival, EINVAL, ENOTTY) != 0) break;
    if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      offer.discrete.push_back(FromFract(ival.discrete));
      continue;
    }
    offer.stepwise = true;
    offer.min = FromFract(ival.stepwise.min);
    offer.max = FromFract(ival.stepwise.max);
    if (ival.type == V4L2_FRMIVAL_TYPE_STEPWISE) offer.step = FromFract(ival.stepwise.step);
    break;
  }
  return offer;
}

void AddSizes(const NodeRef& node, uint32_t fourcc, int width, int height,
              std::vector<ModeOffer>& modes) {
  auto add = [&](int w, int h) {
    modes.push_back({fourcc, w, h, EnumerateIntervals(node, fourcc, w, h)});
  };
  for (uint32_t i = 0; i < kMaxSizes; ++i) {
    v4l2_frmsizeenum size{};
    size.index = i;
    size.pixel_format = fourcc;
    if (MEDIA_IOCTL(node, VIDIOC_ENUM_FRAMESIZES, &size, EINVAL, ENOTTY) != 0) {
      if (i == 0) add(width, height);  // no list: S_FMT will say what it takes
      return;
    }
    if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
      add(int(size.discrete.width), int(size.discrete.height));
      continue;
    }
    const v4l2_frmsize_stepwise& s = size.stepwise;
    const bool continuous = size.type == V4L2_FRMSIZE_TYPE_CONTINUOUS;
    add(StepNear(s.min_width, s.max_width, continuous ? 1 : s.step_width, width),
        StepNear(s.min_height, s.max_height, continuous ? 1 : s.step_height, height));
    return;
  }
}

}  // namespace

NodeOffers EnumerateModes(const NodeRef& node, int width, int height) {
  NodeOffers offers;
  for (uint32_t i = 0; i < kMaxFormats; ++i) {
    v4l2_fmtdesc desc{};
    desc.index = i;
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (MEDIA_IOCTL(node, VIDIOC_ENUM_FMT, &desc, EINVAL) != 0) break;
    offers.formats.push_back(desc.pixelformat);
    if (FindPixelFormat(desc.pixelformat))
      AddSizes(node, desc.pixelformat, width, height, offers.modes);
  }
  return offers;
}

Interval ReadInterval(const NodeRef& node) {
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (MEDIA_IOCTL(node, VIDIOC_G_PARM, &parm, ENOTTY, EINVAL) != 0) return {};
  return FromFract(parm.parm.capture.timeperframe);
}

int WriteInterval(const NodeRef& node, Interval interval) {
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (MEDIA_IOCTL(node, VIDIOC_G_PARM, &parm, ENOTTY, EINVAL) != 0) return ENOTTY;
  if (!(parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) return ENOTTY;
  parm.parm.capture.timeperframe = {interval.numerator, interval.denominator};
  return MEDIA_IOCTL(node, VIDIOC_S_PARM, &parm, EINVAL, ENOTTY);
}

std::string FormatNames(const std::vector<uint32_t>& formats) {
  std::string names;
  for (uint32_t fourcc : formats) {
    if (!names.empty()) names += ", ";
    names += FourccName(fourcc);
  }
  return names.empty() ? "none" : names;
}

}  // namespace media
