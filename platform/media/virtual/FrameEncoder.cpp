/*
 * Converts an 8-bit BGR picture into the bytes of the requested pixel format and reuses the output
 * vector's storage. EncodeFrame checks the picture type and the size rules of each format, then
 * picks one converter per format. YUYV is packed by hand, BGR24 is copied row by row, NV12 and
 * YU12 come from OpenCV's I420 conversion, and MJPG comes from OpenCV's JPEG encoder.
 */
#include "platform/media/virtual/FrameEncoder.h"

#include <cstring>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/media/CaptureDevice.h"

namespace media {
namespace {

// BT.601 with the studio range (Y 16 to 235) that camera YUYV uses and the
// converters expect.
inline uint8_t Luma(int b, int g, int r) {
  // Worked example: white (255,255,255) gives (220*255+128)>>8 = 219, plus 16 is 235; black gives
  // 16.
  return uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
// Grey (b = g = r) makes the weights sum to zero and gives 128. Inputs from 0 to 255 keep both
// differences between 16 and 240, so they fit the uint8_t casts below.
inline int BlueDiff(int b, int g, int r) { return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128; }
inline int RedDiff(int b, int g, int r) { return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128; }

void ToYuyv(const cv::Mat& bgr, std::vector<uint8_t>& out) {
  // Two bytes a pixel: 640x480 gives 614400 bytes. Each pair of pixels shares one chroma pair, so
  // the width must be even, which EncodeFrame checks first.
  out.resize(size_t(bgr.cols) * size_t(bgr.rows) * 2);
  uint8_t* dst = out.data();
  for (int y = 0; y < bgr.rows; ++y) {
    const uint8_t* p = bgr.ptr<uint8_t>(y);
    for (int x = 0; x < bgr.cols; x += 2, p += 6, dst += 4) {
      const int b0 = p[0], g0 = p[1], r0 = p[2], b1 = p[3], g1 = p[4], r1 = p[5];
      dst[0] = Luma(b0, g0, r0);
      // The pair's chroma is the mean rounded half up: 100 and 103 give (203+1)/2 = 102.
      dst[1] = uint8_t((BlueDiff(b0, g0, r0) + BlueDiff(b1, g1, r1) + 1) / 2);
      dst[2] = Luma(b1, g1, r1);
      dst[3] = uint8_t((RedDiff(b0, g0, r0) + RedDiff(b1, g1, r1) + 1) / 2);
    }
  }
}

void ToBgr24(const cv::Mat& bgr, std::vector<uint8_t>& out) {
  // Copies row by row because a Mat row may be followed by padding, while `out` must be tightly
  // packed: 640 wide gives 1920 bytes a line.
  const size_t line = size_t(bgr.cols) * 3;
  out.resize(line * size_t(bgr.rows));
  for (int y = 0; y < bgr.rows; ++y) std::memcpy(out.data() + line * size_t(y), bgr.ptr(y), line);
}

// YU12 (I420) as OpenCV writes it; NV12 with the two chroma planes
// interleaved, blue difference first.
void ToYuv420(const cv::Mat& bgr, uint32_t fourcc, std::vector<uint8_t>& out) {
  cv::Mat i420;
  // The result is one channel with 1.5 times the rows: the full Y plane, then a quarter-size U
  // plane, then V. 640x480 gives 460800 bytes.
  cv::cvtColor(bgr, i420, cv::COLOR_BGR2YUV_I420);
  out.assign(i420.data, i420.data + i420.total());
  if (fourcc != kPixNV12) return;
  // For 640x480, luma is 307200 and quarter is 76800. U and V are read from `i420`, not `out`, so
  // overwriting `out` in place cannot corrupt the source.
  const size_t luma = size_t(bgr.cols) * size_t(bgr.rows);
  const size_t quarter = luma / 4;
  const uint8_t* u = i420.data + luma;
  const uint8_t* v = u + quarter;
  for (size_t i = 0; i < quarter; ++i) {
    out[luma + 2 * i] = u[i];
    out[luma + 2 * i + 1] = v[i];
  }
}

}  // namespace

bool EncodeFrame(const cv::Mat& bgr, uint32_t fourcc, std::vector<uint8_t>& out) {
  if (bgr.empty() || bgr.type() != CV_8UC3) return false;
  switch (fourcc) {
    case kPixYUYV:
      if (bgr.cols % 2 != 0) return false;
      ToYuyv(bgr, out);
      return true;
    case kPixMJPG:
      return cv::imencode(".jpg", bgr, out, {cv::IMWRITE_JPEG_QUALITY, 90});
    case kPixBGR24:
      ToBgr24(bgr, out);
      return true;
    case kPixNV12:
    case kPixYU12:
      if (bgr.cols % 2 != 0 || bgr.rows % 2 != 0) return false;
      ToYuv420(bgr, fourcc, out);
      return true;
    default:
      return false;
  }
}

}  // namespace media
