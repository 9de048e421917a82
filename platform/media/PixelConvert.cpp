#include "platform/media/PixelConvert.h"

#include <turbojpeg.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include "platform/media/PixelFormats.h"

namespace media {
namespace {

// Bytes a frame with `lines` rows of `stride` bytes needs when only
// `lastLine` bytes of its last row are read.
size_t NeededBytes(size_t stride, int lines, size_t lastLine) {
  return stride * size_t(lines - 1) + lastLine;
}

// The sample's padding bytes, which no conversion writes, are zero.
void ClearRowPadding(int width, int height, uint8_t* dst) {
  const size_t used = size_t(width) * 3;
  const size_t stride = Rgb24Stride(width);
  if (stride == used) return;
  for (int y = 0; y < height; ++y) std::memset(dst + stride * size_t(y) + used, 0, stride - used);
}

// YUYV rows turned to 32-bit in strips that stay in the cache, each strip
// then packed to 24 bits straight into its place in the sample: libyuv has
// no direct 4:2:2-to-24-bit conversion, and a whole 32-bit picture would be
// a second pass over memory.
constexpr int kStripRows = 16;

// A JPEG cut short still decodes, with its lower part grey; a whole one
// ends with the EOI marker, which some cameras follow with zero padding.
bool WholeJpeg(const uint8_t* src, size_t bytes) {
  if (bytes < 4 || src[0] != 0xFF || src[1] != 0xD8) return false;
  while (bytes > 2 && src[bytes - 1] == 0) --bytes;
  return src[bytes - 2] == 0xFF && src[bytes - 1] == 0xD9;
}

// The picture size a JPEG declares in its frame header, read before the
// decoder would allocate for it. False when no frame header is found.
bool JpegSize(const uint8_t* src, size_t bytes, int& width, int& height) {
  size_t at = 2;  // past SOI
  while (at + 4 <= bytes) {
    if (src[at] != 0xFF) return false;
    const uint8_t marker = src[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    const size_t length = size_t(src[at + 2]) << 8 | src[at + 3];
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 7 || at + 9 > bytes) return false;
      height = src[at + 5] << 8 | src[at + 6];
      width = src[at + 7] << 8 | src[at + 8];
      return true;
    }
    if (marker == 0xDA || length < 2) return false;  // scan data before any frame header
    at += 2 + length;
  }
  return false;
}

}  // namespace

size_t Rgb24Stride(int width) { return width <= 0 ? 0 : (size_t(width) * 3 + 3) & ~size_t(3); }

size_t Rgb24SampleBytes(int width, int height) {
  return height <= 0 ? 0 : Rgb24Stride(width) * size_t(height);
}

namespace conversions {

bool Yuyv(PixelConverter& converter, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst) {
  if (in.width % 2 != 0) return false;  // YUYV carries pixels in pairs
  const size_t line = size_t(in.width) * 2;
  const size_t stride = in.bytesPerLine ? in.bytesPerLine : line;
  if (stride < line || stride > INT_MAX || srcBytes < NeededBytes(stride, in.height, line))
    return false;
  const int argbStride = in.width * 4;
  uint8_t* strip = converter.Scratch(size_t(argbStride) * kStripRows);
  if (!strip) return false;
  const size_t dstStride = Rgb24Stride(in.width);
  for (int top = 0; top < in.height; top += kStripRows) {
    const int rows = in.height - top < kStripRows ? in.height - top : kStripRows;
    if (libyuv::YUY2ToARGB(src + stride * size_t(top), int(stride), strip, argbStride, in.width,
                           rows) != 0)
      return false;
    // A negative height reads the strip upwards: its last row lands lowest
    // in the sample, which is the first of the strip's sample rows.
    uint8_t* lowest = dst + dstStride * size_t(in.height - top - rows);
    if (libyuv::ARGBToRGB24(strip, argbStride, lowest, int(dstStride), in.width, -rows) != 0)
      return false;
  }
  ClearRowPadding(in.width, in.height, dst);
  return true;
}

// NV12 or YU12: the luma plane of `stride`-byte lines, then the chroma
// (NV12: one interleaved plane of `stride`-byte lines; YU12: two planes of
// half-length lines). A negative height makes libyuv write bottom-up.
bool Yuv420(const VideoFormat& in, const uint8_t* src, size_t srcBytes, uint8_t* dst) {
  if (in.width % 2 != 0 || in.height % 2 != 0) return false;  // chroma covers 2x2 pixels
  const size_t width = size_t(in.width);
  const size_t height = size_t(in.height);
  const size_t stride = in.bytesPerLine ? in.bytesPerLine : width;
  if (stride < width || stride > INT_MAX || srcBytes < stride * height * 3 / 2) return false;
  const int dstStride = int(Rgb24Stride(in.width));
  const uint8_t* chroma = src + stride * height;
  int failed;
  if (in.fourcc == kPixNV12) {
    failed = libyuv::NV12ToRGB24(src, int(stride), chroma, int(stride), dst, dstStride, in.width,
                                 -in.height);
  } else {
    const size_t half = stride / 2;
    failed = libyuv::I420ToRGB24(src, int(stride), chroma, int(half), chroma + half * (height / 2),
                                 int(half), dst, dstStride, in.width, -in.height);
  }
  if (failed) return false;
  ClearRowPadding(in.width, in.height, dst);
  return true;
}

bool Nv12(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst) {
  return in.fourcc == kPixNV12 && Yuv420(in, src, srcBytes, dst);
}

bool Yu12(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst) {
  return in.fourcc == kPixYU12 && Yuv420(in, src, srcBytes, dst);
}

bool Mjpg(PixelConverter& converter, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
          uint8_t* dst) {
  if (srcBytes > size_t(INT32_MAX) || !WholeJpeg(src, srcBytes)) return false;
  int width = 0, height = 0;
  if (!JpegSize(src, srcBytes, width, height) || width != in.width || height != in.height)
    return false;
  tjhandle decoder = converter.JpegDecoder();
  if (!decoder) return false;
  // The decoder's own reading of the header: the picture must be exactly the
  // sample's size, or TurboJPEG would scale it and leave rows unwritten.
  int subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(decoder, src, static_cast<unsigned long>(srcBytes), &width, &height,
                          &subsampling, &colourspace) != 0 ||
      width != in.width || height != in.height)
    return false;
  // A warning (corrupt data, a premature end) also fails: the picture would
  // be partly grey. The caller never shows a sample whose conversion failed.
  // No orientation tag is read: the frame is what the sensor saw.
  if (tjDecompress2(decoder, src, static_cast<unsigned long>(srcBytes), dst, in.width,
                    int(Rgb24Stride(in.width)), in.height, TJPF_BGR,
                    TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING) != 0)
    return false;
  ClearRowPadding(in.width, in.height, dst);
  return true;
}

bool Bgr24(PixelConverter&, const VideoFormat& in, const uint8_t* src, size_t srcBytes,
           uint8_t* dst) {
  const size_t line = size_t(in.width) * 3;
  const size_t stride = in.bytesPerLine ? in.bytesPerLine : line;
  if (stride < line || srcBytes < NeededBytes(stride, in.height, line)) return false;
  const size_t dstStride = Rgb24Stride(in.width);
  for (int y = 0; y < in.height; ++y) {
    uint8_t* row = dst + dstStride * size_t(in.height - 1 - y);
    std::memcpy(row, src + stride * size_t(y), line);
    std::memset(row + line, 0, dstStride - line);
  }
  return true;
}

}  // namespace conversions

PixelConverter::~PixelConverter() {
  if (m_jpeg) tjDestroy(static_cast<tjhandle>(m_jpeg));
}

void* PixelConverter::JpegDecoder() {
  if (!m_jpeg) m_jpeg = tjInitDecompress();
  return m_jpeg;
}

uint8_t* PixelConverter::Scratch(size_t bytes) {
  // Kept at its largest size; a converter sees one frame size per stream.
  if (m_scratch.size() < bytes) m_scratch.resize(bytes);
  return m_scratch.data();
}

bool PixelConverter::Convert(const VideoFormat& in, const uint8_t* src, size_t srcBytes,
                             uint8_t* dst, size_t dstBytes) {
  if (!src || !dst || in.width <= 0 || in.height <= 0) return false;
  // Sizes beyond what the libraries address in an int are no camera's.
  if (in.width > 16384 || in.height > 16384) return false;
  if (dstBytes < Rgb24SampleBytes(in.width, in.height)) return false;
  const PixelFormatInfo* format = FindPixelFormat(in.fourcc);
  return format && format->convert(*this, in, src, srcBytes, dst);
}

bool ConvertToRgb24Sample(const VideoFormat& in, const uint8_t* src, size_t srcBytes, uint8_t* dst,
                          size_t dstBytes) {
  PixelConverter converter;
  return converter.Convert(in, src, srcBytes, dst, dstBytes);
}

}  // namespace media
