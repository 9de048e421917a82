#pragma once
// Turns one device frame into the sample the capture graph hands on: 24-bit
// blue-green-red, rows padded to four bytes, bottom row first. Each
// conversion writes the sample in one pass, already bottom-up.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/CaptureDevice.h"

namespace media {

// Bytes of one RGB24 sample row (width*3 rounded up to four) and of a sample.
size_t Rgb24Stride(int width);
size_t Rgb24SampleBytes(int width, int height);

// A converter for one stream: keeps the JPEG decoder and its scratch rows
// from frame to frame, so converting allocates nothing once it has run.
// Used on one thread at a time.
class PixelConverter {
 public:
  PixelConverter() = default;
  ~PixelConverter();
  PixelConverter(const PixelConverter&) = delete;
  PixelConverter& operator=(const PixelConverter&) = delete;

  // Converts a frame in format `in` (any format of the pixel format table)
  // into `dst`. False when the input is short or cannot be decoded (a JPEG
  // the decoder warns about included), the format is not handled, or `dst`
  // is smaller than Rgb24SampleBytes(in.width, in.height); `dst` may then
  // hold part of a picture and must not be shown. Never reads or writes
  // outside the buffers given.
  bool Convert(const VideoFormat& in, const uint8_t* src, size_t srcBytes, uint8_t* dst,
               size_t dstBytes);

  // For the conversions: the JPEG decoder (a tjhandle, made on first use;
  // null when it cannot be made) and `bytes` of scratch memory.
  void* JpegDecoder();
  uint8_t* Scratch(size_t bytes);

 private:
  void* m_jpeg = nullptr;
  std::vector<uint8_t> m_scratch;
};

// One frame with a converter of its own (tests, fuzzing); as Convert above.
bool ConvertToRgb24Sample(const VideoFormat& in, const uint8_t* src, size_t srcBytes, uint8_t* dst,
                          size_t dstBytes);

// The conversion of each format, as the pixel format table names them. They
// check the frame's size against `in` and write a whole sample into `dst`.
namespace conversions {
bool Yuyv(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst);
bool Mjpg(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst);
bool Bgr24(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
           uint8_t* dst);
bool Nv12(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst);
bool Yu12(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst);
}  // namespace conversions

}  // namespace media
