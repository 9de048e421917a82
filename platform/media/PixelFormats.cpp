/*
 * The table of the five pixel formats the capture layer converts, in ranking order, with lookups
 * by subtype GUID, fourcc or name and the frame sizes each format implies. Each lookup is a linear
 * search returning a pointer into the static table, or null when nothing matches. The size helpers
 * return 0 for compressed formats, unknown formats, non-positive sizes, or sizes that overflow 32
 * bits.
 */
#include "platform/media/PixelFormats.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/media/PixelConvert.h"
#include "platform/media/dshow/MediaType.h"

namespace media {
namespace {

// Ranks: YUYV when it reaches the rate (no decoding, exact colours), else
// MJPG (reaches rates YUYV cannot over USB 2), else the rest, those reaching
// the rate first.
constexpr std::array<PixelFormatInfo, 5> kFormats{{
    {kPixYUYV, "YUYV", 16, false, MEDIASUBTYPE_YUY2, conversions::Yuyv, {1, 4}},
    {kPixMJPG, "MJPG", 0, false, MEDIASUBTYPE_MJPG, conversions::Mjpg, {2, 2}},
    {kPixBGR24, "BGR3", 24, false, MEDIASUBTYPE_RGB24, conversions::Bgr24, {3, 4}},
    {kPixNV12, "NV12", 12, true, FourccSubtype(kPixNV12), conversions::Nv12, {3, 4}},
    {kPixYU12, "YU12", 12, true, FourccSubtype(kPixYU12), conversions::Yu12, {3, 4}},
}};

}  // namespace

// A view of the static table in ranking order, valid for the whole program.
std::span<const PixelFormatInfo> PixelFormats() { return kFormats; }

const PixelFormatInfo* FindPixelFormat(const GUID& subtype) {
  for (const PixelFormatInfo& info : kFormats) {
    if (info.subtype == subtype) return &info;
  }
  return nullptr;
}

const PixelFormatInfo* FindPixelFormat(uint32_t fourcc) {
  for (const PixelFormatInfo& info : kFormats) {
    if (info.fourcc == fourcc) return &info;
  }
  return nullptr;
}

const PixelFormatInfo* FindPixelFormat(std::string_view name) {
  for (const PixelFormatInfo& info : kFormats) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// The lowest byte comes first, so MakeFourCC('Y','U','Y','V') prints as "YUYV"; unprintable bytes
// become '?'.
std::string FourccName(uint32_t fourcc) {
  std::string name;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = char((fourcc >> shift) & 0xFF);
    name += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return name;
}

// For planar 4:2:0 this is the luma line, one byte a pixel: NV12 at width 640 gives 640, while
// YUYV at 640 gives 640 * 16 / 8 = 1280.
uint32_t LineBytes(uint32_t fourcc, int width) {
  const PixelFormatInfo* info = FindPixelFormat(fourcc);
  if (!info || info->bitsPerPixel == 0 || width <= 0) return 0;
  const int bitsPerPixel = info->planar420 ? 8 : info->bitsPerPixel;
  const uint64_t bytes = (uint64_t(width) * uint64_t(bitsPerPixel) + 7) / 8;
  return bytes > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(bytes);
}

// The chroma of a 4:2:0 frame adds half the luma plane: a 640-byte stride at 480 rows gives 307200
// + 153600 = 460800.
uint32_t ImageBytes(uint32_t fourcc, uint32_t bytesPerLine, int height) {
  const PixelFormatInfo* info = FindPixelFormat(fourcc);
  if (!info || info->bitsPerPixel == 0 || height <= 0) return 0;
  uint64_t bytes = uint64_t(bytesPerLine) * uint64_t(height);
  if (info->planar420) bytes += bytes / 2;
  // A size that does not fit is no frame we could hold.
  return bytes > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(bytes);
}

uint32_t FrameBytes(uint32_t fourcc, int width, int height) {
  return ImageBytes(fourcc, LineBytes(fourcc, width), height);
}

// The fewest bytes a frame in `format` must hold before a conversion may read it; the stride is
// the larger of the driver's bytesPerLine (0 when unset) and the computed line.
uint32_t LeastFrameBytes(const VideoFormat& format) {
  const uint64_t line = LineBytes(format.fourcc, format.width);
  if (line == 0 || format.height <= 0) return 0;
  const uint64_t stride = std::max<uint64_t>(format.bytesPerLine, line);
  // The planes of a 4:2:0 frame follow one another whole.
  if (FindPixelFormat(format.fourcc)->planar420)
    return ImageBytes(format.fourcc, uint32_t(std::min<uint64_t>(stride, UINT32_MAX)),
                      format.height);
  // The last row needs only its used bytes: YUYV 640 x 480 with bytesPerLine 1344 gives 1344 * 479
  // + 1280 = 645056.
  const uint64_t bytes = stride * uint64_t(format.height - 1) + line;
  return bytes > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(bytes);
}

}  // namespace media
