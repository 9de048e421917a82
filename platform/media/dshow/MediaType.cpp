/*
 * Owns and builds the media types of the video graph. The free and copy helpers manage an
 * AM_MEDIA_TYPE's format block and its pUnk reference, and MediaType wraps them so each instance
 * owns its own block. VideoTypeFromFormat and Rgb24Type fill a VIDEOINFOHEADER block, one for a
 * device format and one for the grabber's RGB24. ConvertibleFormat reads a bitmap header back into
 * a device format when its subtype is in the pixel format table. VideoBitmapHeader is the
 * size-checked way the readers here reach that header.
 */
#include "platform/media/dshow/MediaType.h"

#include <cstring>
#include <utility>

#include "platform/media/PixelConvert.h"
#include "platform/media/PixelFormats.h"
#include "platform/media/com/Runtime.h"

void FreeMediaType(AM_MEDIA_TYPE& type) {
  CoTaskMemFree(type.pbFormat);
  // Pointer and size are reset together, so the type never claims a block it no longer has.
  type.pbFormat = nullptr;
  type.cbFormat = 0;
  if (type.pUnk) {
    type.pUnk->Release();
    type.pUnk = nullptr;
  }
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return;
  FreeMediaType(*type);
  CoTaskMemFree(type);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  if (!target || !source) return E_POINTER;
  *target = *source;
  target->pbFormat = nullptr;
  target->cbFormat = 0;
  if (target->pUnk) target->pUnk->AddRef();  // before any way out: the copy holds it
  // A source with a size but no pointer, or with a pointer but size 0, copies as a type with no
  // format.
  if (source->cbFormat > 0 && source->pbFormat) {
    target->pbFormat = static_cast<uint8_t*>(CoTaskMemAlloc(source->cbFormat));
    // On this failure target still holds its pUnk reference but has no block, so freeing the copy
    // still releases the reference.
    if (!target->pbFormat) return E_OUTOFMEMORY;
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    target->cbFormat = source->cbFormat;
  }
  return S_OK;
}

namespace media {

MediaType::MediaType(const AM_MEDIA_TYPE& type) { CopyMediaType(&m_type, &type); }

MediaType::MediaType(const MediaType& other) : MediaType(other.m_type) {}

MediaType::MediaType(MediaType&& other) noexcept
    : m_type(std::exchange(other.m_type, AM_MEDIA_TYPE{})) {}

MediaType& MediaType::operator=(const MediaType& other) {
  // Copies into a temporary and move-assigns it, so the old block is freed by the move only after
  // the new copy exists.
  if (this != &other) *this = MediaType(other);
  return *this;
}

MediaType& MediaType::operator=(MediaType&& other) noexcept {
  if (this != &other) {
    FreeMediaType(m_type);
    m_type = std::exchange(other.m_type, AM_MEDIA_TYPE{});
  }
  return *this;
}

MediaType::~MediaType() { FreeMediaType(m_type); }

uint8_t* MediaType::AllocFormat(unsigned long bytes) {
  CoTaskMemFree(m_type.pbFormat);
  m_type.pbFormat = static_cast<uint8_t*>(CoTaskMemAlloc(bytes));
  // The size follows the pointer: a failed allocation leaves cbFormat 0, so readers that check the
  // size never use a null block.
  m_type.cbFormat = m_type.pbFormat ? bytes : 0;
  if (m_type.pbFormat) std::memset(m_type.pbFormat, 0, bytes);
  return m_type.pbFormat;
}

const BITMAPINFOHEADER* VideoBitmapHeader(const AM_MEDIA_TYPE& type) {
  if (!type.pbFormat) return nullptr;
  // Each layout is used only when cbFormat covers its whole header, so a short block yields null
  // instead of a read past its end.
  if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER))
    return &reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
  if (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2))
    return &reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
  return nullptr;
}

REFERENCE_TIME VideoFrameTime(const AM_MEDIA_TYPE& type) {
  if (!VideoBitmapHeader(type)) return 0;
  // Both video headers start alike.
  return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->AvgTimePerFrame;
}

namespace {

// Null when the block cannot be had; the type then has no format and no
// pin takes it.
VIDEOINFOHEADER* NewVideoInfo(MediaType& type, const GUID& subtype) {
  AM_MEDIA_TYPE& mt = type.get();
  mt.majortype = MEDIATYPE_Video;
  mt.subtype = subtype;
  mt.formattype = FORMAT_VideoInfo;
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormat(sizeof(VIDEOINFOHEADER)));
  // The GUIDs are set before the allocation, so even without a block the type names video and its
  // subtype.
  if (!info) return nullptr;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biPlanes = 1;
  return info;
}

}  // namespace

MediaType VideoTypeFromFormat(const VideoFormat& format) {
  MediaType type;
  const PixelFormatInfo* known = FindPixelFormat(format.fourcc);
  // A table row with 0 bits per pixel marks a compressed format. A fourcc not in the table is
  // neither known nor compressed, so it gets no bit count.
  const bool compressed = known && known->bitsPerPixel == 0;
  const GUID subtype = known ? known->subtype : FourccSubtype(format.fourcc);
  const bool topDownRgb = subtype == MEDIASUBTYPE_RGB24;

  VIDEOINFOHEADER* info = NewVideoInfo(type, subtype);
  if (!info) return type;
  BITMAPINFOHEADER& bmi = info->bmiHeader;
  bmi.biWidth = format.width;
  bmi.biHeight = format.height;
  // For a FourccSubtype GUID, Data1 is the fourcc itself, so the header's compression names the
  // device format.
  bmi.biCompression = subtype.Data1;
  if (topDownRgb) {
    bmi.biHeight = -format.height;  // the device's rows come top row first
    bmi.biCompression = BI_RGB;
  }
  if (compressed)
    bmi.biBitCount = 24;  // what it decodes to
  else if (known)
    bmi.biBitCount = uint16_t(known->bitsPerPixel);
  // Uncompressed frames are described by their rows, so the row length can
  // be read back from the image size (the device may pad its rows).
  bmi.biSizeImage = !compressed && format.bytesPerLine > 0
                        ? ImageBytes(format.fourcc, format.bytesPerLine, format.height)
                    : format.sizeImage ? format.sizeImage
                                       : FrameBytes(format.fourcc, format.width, format.height);
  // Frame time in 100 ns units is 10,000,000 times the interval in seconds. For example, 1/30 s
  // gives 10,000,000 × 1 / 30 = 333,333 after integer division. Multiplying in 64 bits before
  // dividing keeps the fraction, and a zero denominator leaves the time 0.
  if (format.intervalDenominator > 0)
    info->AvgTimePerFrame =
        REFERENCE_TIME(10'000'000) * format.intervalNumerator / format.intervalDenominator;

  AM_MEDIA_TYPE& mt = type.get();
  mt.bFixedSizeSamples = !compressed;
  mt.bTemporalCompression = false;
  // Compressed samples vary in size, so the sample size is 0 and bFixedSizeSamples is false.
  mt.lSampleSize = compressed ? 0 : bmi.biSizeImage;
  return type;
}

MediaType Rgb24Type(int width, int height, REFERENCE_TIME frameTime) {
  MediaType type;
  VIDEOINFOHEADER* info = NewVideoInfo(type, MEDIASUBTYPE_RGB24);
  if (!info) return type;
  info->AvgTimePerFrame = frameTime;
  BITMAPINFOHEADER& bmi = info->bmiHeader;
  bmi.biWidth = width;
  bmi.biHeight = height;
  bmi.biBitCount = 24;
  bmi.biCompression = BI_RGB;
  bmi.biSizeImage = uint32_t(Rgb24SampleBytes(width, height));
  AM_MEDIA_TYPE& mt = type.get();
  mt.bFixedSizeSamples = true;
  mt.lSampleSize = bmi.biSizeImage;
  return type;
}

std::optional<VideoFormat> ConvertibleFormat(const AM_MEDIA_TYPE& type) {
  const BITMAPINFOHEADER* bmi = VideoBitmapHeader(type);
  if (type.majortype != MEDIATYPE_Video || !bmi) return std::nullopt;
  // INT32_MIN is refused because negating it to get the height would overflow int32_t.
  if (bmi->biWidth <= 0 || bmi->biHeight == 0 || bmi->biHeight == INT32_MIN) return std::nullopt;
  const PixelFormatInfo* known = FindPixelFormat(type.subtype);
  if (!known) return std::nullopt;
  // RGB24 is converted only from top-down rows: bottom-up is the sample itself.
  if (known->subtype == MEDIASUBTYPE_RGB24 && (bmi->biHeight > 0 || bmi->biBitCount != 24))
    return std::nullopt;
  VideoFormat format;
  format.fourcc = known->fourcc;
  format.width = bmi->biWidth;
  format.height = bmi->biHeight < 0 ? -bmi->biHeight : bmi->biHeight;
  format.sizeImage = bmi->biSizeImage;
  // Compressed formats have no rows, so no row length is computed for them here.
  if (known->bitsPerPixel != 0) {
    // The row length, from the image size when the device pads its rows.
    const uint32_t line = LineBytes(format.fourcc, format.width);
    const uint32_t perLine = ImageBytes(format.fourcc, 1, format.height);
    format.bytesPerLine = line;
    // The padded length is taken only when the image size divides evenly by the one-byte-row size
    // and gives more than the plain line; otherwise the plain line stands.
    if (perLine > 0 && bmi->biSizeImage % perLine == 0 && bmi->biSizeImage / perLine > line)
      format.bytesPerLine = bmi->biSizeImage / perLine;
  }
  return format;
}

}  // namespace media
