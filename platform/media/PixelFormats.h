#pragma once
// The pixel formats the recorder converts: one table row per format with its
// V4L2 fourcc, the media subtype a pin connects in, its frame size rule, its
// conversion into an RGB24 sample and its rank in the mode choice. Every
// mapping between these is read from the table, so a format is added in one
// place.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/media/CaptureDevice.h"
#include "platform/media/com/Unknown.h"

namespace media {

class PixelConverter;

// Writes one frame of `in` as a bottom-up RGB24 sample into `dst`, which
// holds Rgb24SampleBytes(in.width, in.height). False when the frame is short,
// cannot be decoded or has a size the format cannot have.
using SampleConversion = bool (*)(PixelConverter& converter, const VideoFormat& in,
                                  const uint8_t* src, size_t srcBytes, uint8_t* dst);

// How the mode choice ranks a format at the chosen size; lower is better.
struct ModeRank {
  int reaching;  // when the format reaches the wanted rate there
  int slow;      // when it does not
};

struct PixelFormatInfo {
  uint32_t fourcc;
  std::string_view name;  // "YUYV", "MJPG", "BGR3", "NV12", "YU12"
  int bitsPerPixel;       // 0 for compressed formats
  // A 4:2:0 format: a line is the luma plane's (one byte a pixel), and the
  // chroma planes add half the luma plane's bytes.
  bool planar420;
  GUID subtype;  // RGB24 stands for top-down BGR3 rows (a negative height)
  SampleConversion convert;
  ModeRank rank;
};

// Every format we convert, in no particular order.
std::span<const PixelFormatInfo> PixelFormats();

// The entry for `fourcc`, or null when the format is not one we handle.
const PixelFormatInfo* FindPixelFormat(uint32_t fourcc);
// The entry named `name` (case-sensitive), or null.
const PixelFormatInfo* FindPixelFormat(std::string_view name);
// The entry whose media subtype is `subtype`, or null.
const PixelFormatInfo* FindPixelFormat(const GUID& subtype);

// The four characters of `fourcc` ("H264"); '?' stands for one that does not print.
std::string FourccName(uint32_t fourcc);

// Bytes of one line and of one frame with tightly packed rows; 0 for
// compressed or unknown formats and for sizes that are not positive.
uint32_t LineBytes(uint32_t fourcc, int width);
uint32_t FrameBytes(uint32_t fourcc, int width, int height);
// Bytes of a frame whose lines are `bytesPerLine` long (the chroma planes
// of a 4:2:0 format included); 0 for compressed or unknown formats.
uint32_t ImageBytes(uint32_t fourcc, uint32_t bytesPerLine, int height);
// The fewest bytes a whole frame in `format` can have, honouring its
// bytesPerLine: every row but the last in full, then the last row's pixels.
// 0 for compressed or unknown formats.
uint32_t LeastFrameBytes(const VideoFormat& format);

}  // namespace media
