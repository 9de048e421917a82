// What cameras and their drivers hand over: frames in any shape, and the
// modes a capture node enumerates; and the virtual cameras' configuration.
#include <linux/videodev2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/FakeV4l2.h"
#include "fuzz/entries/FuzzEntries.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/PixelConvert.h"
#include "platform/media/PixelFormats.h"
#include "platform/media/v4l2/V4l2Device.h"
#include "platform/media/virtual/VirtualCameraConfig.h"

namespace fuzz {
namespace {

// Formats the converters know first, then some they do not.
constexpr uint32_t kFourccs[] = {
    media::kPixYUYV, media::kPixMJPG, media::kPixBGR24,
    media::kPixNV12, media::kPixYU12, media::MakeFourCC('H', '2', '6', '4'),
};

uint32_t Fourcc(Bytes& in) {
  const uint32_t pick = in.Take(1);
  constexpr uint32_t count = sizeof kFourccs / sizeof kFourccs[0];
  return pick < 240 ? kFourccs[pick % count] : in.Take(4);
}

// The largest frame a driver reports here; larger ones only slow the run.
constexpr uint32_t kMostSide = 2048;

}  // namespace

int PixelConvert(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  media::VideoFormat format;
  format.fourcc = Fourcc(in);
  format.width = int(in.Below(kMostSide + 1, 2));
  format.height = int(in.Below(kMostSide + 1, 2));
  // Bytes a line: as the driver says, which may be less than a line needs.
  format.bytesPerLine = in.Take(1) < 128 ? 0 : in.Below(4 * kMostSide + 64, 2);
  format.sizeImage = in.Take(4);
  const uint32_t dstChoice = in.Take(1);
  // Bytes used: what is left, or less.
  const size_t used = dstChoice & 1 ? in.Left() : in.Left() / 2;
  const size_t need = media::Rgb24SampleBytes(format.width, format.height);
  // A sample buffer as large as asked, one byte short, or none at all.
  const size_t dstBytes = dstChoice & 2 ? need : dstChoice & 4 ? (need ? need - 1 : 0) : 0;
  std::vector<uint8_t> dst(dstBytes);
  // The frame in a buffer of its own size, so a read past it is seen.
  std::vector<uint8_t> src(in.Rest(), in.Rest() + used);
  media::ConvertToRgb24Sample(format, src.data(), src.size(), dst.data(), dst.size());
  return 0;
}

int ModeChoice(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  fake::Node node;
  const uint32_t modes = in.Below(12, 1);
  for (uint32_t i = 0; i < modes; ++i) {
    fake::Mode mode;
    mode.fourcc = Fourcc(in);
    mode.width = int(in.Take(2));
    mode.height = int(in.Take(2));
    const uint32_t intervals = in.Below(5, 1);
    for (uint32_t k = 0; k < intervals; ++k) mode.intervals.push_back({in.Take(2), in.Take(2)});
    node.modes.push_back(mode);
  }
  const uint32_t ranges = in.Below(3, 1);
  for (uint32_t i = 0; i < ranges; ++i) {
    fake::SizeRange range;
    range.fourcc = Fourcc(in);
    range.range = {in.Take(4), in.Take(4), in.Take(4), in.Take(4), in.Take(4), in.Take(4)};
    range.continuous = in.Take(1) & 1;
    const uint32_t intervals = in.Below(4, 1);
    for (uint32_t k = 0; k < intervals; ++k) range.intervals.push_back({in.Take(2), in.Take(2)});
    node.ranges.push_back(range);
  }
  if (node.modes.empty() && node.ranges.empty()) {
    const uint32_t formats = in.Below(4, 1);
    for (uint32_t i = 0; i < formats; ++i) node.formats.push_back(Fourcc(in));
    const uint32_t sizes = in.Below(4, 1);
    for (uint32_t i = 0; i < sizes; ++i) node.sizes.push_back({int(in.Take(2)), int(in.Take(2))});
  }
  // Where the last program left it.
  node.fourcc = Fourcc(in);
  node.width = int(in.Take(2));
  node.height = int(in.Take(2));
  node.interval = {in.Take(2), in.Take(2)};
  node.rateControl = in.Take(1) & 1;
  node.linePadding = in.Below(64, 1);

  auto ops = std::make_shared<fake::Device>();
  ops->AddNode("/dev/video0", node);
  int err = 0;
  auto device = media::V4l2Device::Open(ops, "/dev/video0", err);
  if (device) {
    media::VideoFormat format;
    device->GetFormat(format);
  }
  return 0;
}

int VirtualCameraConfig(const uint8_t* data, size_t size) {
  media::ParseVirtualCameras(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

}  // namespace fuzz
