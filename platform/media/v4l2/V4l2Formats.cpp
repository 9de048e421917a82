// Format negotiation of a V4L2 capture node.

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/media/PixelFormats.h"
#include "platform/media/v4l2/V4l2Device.h"
#include "platform/media/v4l2/V4l2Modes.h"
#include "platform/media/v4l2/Xioctl.h"

namespace media {
namespace {

VideoFormat FromV4l2(const v4l2_pix_format& pix, Interval interval) {
  VideoFormat format;
  format.fourcc = pix.pixelformat;
  format.width = int(pix.width);
  format.height = int(pix.height);
  format.bytesPerLine = pix.bytesperline;
  format.sizeImage = pix.sizeimage;
  if (interval.Known()) {
    format.intervalNumerator = interval.numerator;
    format.intervalDenominator = interval.denominator;
  }
  return format;
}

}  // namespace

std::string V4l2Device::ModeText(const VideoFormat& format) {
  return DescribeMode(format.fourcc, format.width, format.height,
                      {format.intervalNumerator, format.intervalDenominator});
}

void V4l2Device::LogMode(const VideoFormat& format) const {
  std::fprintf(stderr, "morvane: %s: %s\n", m_path.c_str(), ModeText(format).c_str());
}

int V4l2Device::GetFormat(VideoFormat& current) {
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (int err = MEDIA_IOCTL(m_fd.Ref(), VIDIOC_G_FMT, &fmt)) return err;
  current = FromV4l2(fmt.fmt.pix, ReadInterval(m_fd.Ref()));
  return 0;
}

int V4l2Device::Apply(const ModeChoice& choice) {
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (int err = MEDIA_IOCTL(m_fd.Ref(), VIDIOC_G_FMT, &fmt)) return err;
  fmt.fmt.pix.pixelformat = choice.fourcc;
  fmt.fmt.pix.width = uint32_t(choice.width);
  fmt.fmt.pix.height = uint32_t(choice.height);
  fmt.fmt.pix.field = V4L2_FIELD_ANY;
  fmt.fmt.pix.bytesperline = 0;  // the driver's choice
  fmt.fmt.pix.sizeimage = 0;
  // The driver adjusts what it cannot do; the caller reads back what it took.
  if (int err = MEDIA_IOCTL(m_fd.Ref(), VIDIOC_S_FMT, &fmt)) return err;
  // Drivers may reset the rate with the format, so it is set after it. A
  // driver without rate control keeps its own; that is no failure.
  if (choice.interval.Known()) WriteInterval(m_fd.Ref(), choice.interval);
  return 0;
}

namespace {

// Frame times as a media type carries them (100 ns units), so an interval
// read back from a type compares equal to the one it was made from.
int64_t FrameTime(uint32_t numerator, uint32_t denominator) {
  return denominator ? int64_t(10'000'000) * numerator / denominator : 0;
}

}  // namespace

bool V4l2Device::IsApplied(const VideoFormat& wanted) const {
  if (!m_applied) return false;
  const VideoFormat& have = *m_applied;
  if ((wanted.fourcc != 0 && wanted.fourcc != have.fourcc) || wanted.width != have.width ||
      wanted.height != have.height)
    return false;
  const int64_t frameTime = FrameTime(wanted.intervalNumerator, wanted.intervalDenominator);
  return frameTime == 0 || frameTime == FrameTime(have.intervalNumerator, have.intervalDenominator);
}

int V4l2Device::SetFormat(const VideoFormat& wanted, VideoFormat& applied) {
  if (wanted.width <= 0 || wanted.height <= 0) return EINVAL;
  {
    // The graph asks again for the mode the open chose. While a stream runs
    // the driver answers, as it does for any change.
    std::lock_guard lock(m_mutex);
    if (!Streaming() && IsApplied(wanted)) {
      applied = *m_applied;
      return 0;
    }
  }
  VideoFormat current;
  if (int err = GetFormat(current)) return err;
  const uint32_t preferred = wanted.fourcc ? wanted.fourcc : current.fourcc;
  Interval interval{wanted.intervalNumerator, wanted.intervalDenominator};
  if (!interval.Known()) interval = {1, kPreferredFps};
  const NodeOffers offers = EnumerateModes(m_fd.Ref(), wanted.width, wanted.height);
  std::optional<ModeChoice> choice =
      ChooseMode(offers.modes, wanted.width, wanted.height, interval, preferred);
  // Nothing we convert: ask for what was asked, and let the driver adjust.
  if (!choice) choice = ModeChoice{preferred, wanted.width, wanted.height, interval};
  m_applied.reset();  // a failure below leaves the mode unknown
  if (int err = Apply(*choice)) return err;
  if (int err = GetFormat(applied)) return err;
  m_applied = applied;
  // The mode chosen at open is logged there; a change is logged here.
  if (ModeText(applied) != ModeText(current)) LogMode(applied);
  return 0;
}

}  // namespace media
