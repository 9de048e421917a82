// Device frames into RGB24 samples: blue-green-red, rows padded to four
// bytes, bottom row first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/media/PixelConvert.h"
#include "platform/media/PixelFormats.h"
#include "platform/media/virtual/FrameEncoder.h"

namespace {

using namespace media;

VideoFormat Format(uint32_t fourcc, int width, int height, uint32_t bytesPerLine = 0) {
  VideoFormat f;
  f.fourcc = fourcc;
  f.width = width;
  f.height = height;
  f.bytesPerLine = bytesPerLine;
  return f;
}

// The pixel at (x, y), counted from the picture's top, of a bottom-up sample.
cv::Vec3b SamplePixel(const std::vector<uint8_t>& sample, int width, int height, int x, int y) {
  const uint8_t* p = sample.data() + Rgb24Stride(width) * size_t(height - 1 - y) + size_t(x) * 3;
  return {p[0], p[1], p[2]};
}

void ExpectNear(cv::Vec3b actual, cv::Vec3b expected, int tolerance, const char* what) {
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
}

TEST(PixelConvert, SampleRowsArePaddedToFourBytes) {
  EXPECT_EQ(Rgb24Stride(640), 1920u);
  EXPECT_EQ(Rgb24Stride(2), 8u);
  EXPECT_EQ(Rgb24Stride(5), 16u);
  EXPECT_EQ(Rgb24SampleBytes(640, 480), 921600u);
  EXPECT_EQ(Rgb24SampleBytes(5, 3), 48u);
}

TEST(PixelConvert, YuyvKnownColoursLandBottomUp) {
  // 2x3 picture, lines padded to 8 bytes: white, red, black from the top.
  const uint8_t padding = 0xEE;
  const std::vector<uint8_t> yuyv = {
      235, 128, 235, 128, padding, padding, padding, padding,  // white
      81,  90,  81,  240, padding, padding, padding, padding,  // red
      16,  128, 16,  128, padding, padding, padding, padding,  // black
  };
  std::vector<uint8_t> sample(Rgb24SampleBytes(2, 3) + 4, 0x55);
  ASSERT_TRUE(ConvertToRgb24Sample(Format(kPixYUYV, 2, 3, 8), yuyv.data(), yuyv.size(),
                                   sample.data(), Rgb24SampleBytes(2, 3)));
  for (int x = 0; x < 2; ++x) {
    ExpectNear(SamplePixel(sample, 2, 3, x, 0), {255, 255, 255}, 2, "white");
    ExpectNear(SamplePixel(sample, 2, 3, x, 1), {0, 0, 255}, 3, "red");
    ExpectNear(SamplePixel(sample, 2, 3, x, 2), {0, 0, 0}, 2, "black");
  }
  // Sample rows are 8 bytes: the last two of each are padding, set to zero.
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(sample[row * 8 + 6], 0);
    EXPECT_EQ(sample[row * 8 + 7], 0);
  }
  EXPECT_EQ(sample[Rgb24SampleBytes(2, 3)], 0x55) << "wrote past the sample";
}

TEST(PixelConvert, Bgr24IsCopiedBottomUp) {
  // 3x2, rows 9 bytes of pixels in 12-byte lines.
  std::vector<uint8_t> bgr(24, 0);
  for (int i = 0; i < 9; ++i) {
    bgr[i] = uint8_t(1 + i);         // top row
    bgr[12 + i] = uint8_t(101 + i);  // bottom row
  }
  std::vector<uint8_t> sample(Rgb24SampleBytes(3, 2), 0xAA);
  ASSERT_TRUE(ConvertToRgb24Sample(Format(kPixBGR24, 3, 2, 12), bgr.data(), bgr.size(),
                                   sample.data(), sample.size()));
  const std::vector<uint8_t> expected = {101, 102, 103, 104, 105, 106, 107, 108, 109, 0, 0, 0,
                                         1,   2,   3,   4,   5,   6,   7,   8,   9,   0, 0, 0};
  EXPECT_EQ(sample, expected);
}

// 4:2:0 frames as drivers lay them out, with padded rows: a 4x4 picture
// whose upper half is red and lower half blue, lines of 8 bytes.
std::vector<uint8_t> Yuv420Frame(uint32_t fourcc) {
  constexpr int kStride = 8;
  const uint8_t pad = 0xEE;
  // BT.601 studio range: red Y 81 U 90 V 240; blue Y 41 U 240 V 110.
  std::vector<uint8_t> frame;
  for (int y = 0; y < 4; ++y) {
    const uint8_t luma = y < 2 ? 81 : 41;
    for (int x = 0; x < kStride; ++x) frame.push_back(x < 4 ? luma : pad);
  }
  const uint8_t u[2] = {90, 240}, v[2] = {240, 110};  // per chroma row
  if (fourcc == kPixNV12) {
    for (int row = 0; row < 2; ++row)
      for (int x = 0; x < kStride; ++x) frame.push_back(x < 4 ? (x % 2 ? v[row] : u[row]) : pad);
  } else {
    for (const uint8_t* plane : {u, v})  // U plane then V, lines of half the stride
      for (int row = 0; row < 2; ++row)
        for (int x = 0; x < kStride / 2; ++x) frame.push_back(x < 2 ? plane[row] : pad);
  }
  return frame;
}

TEST(PixelConvert, Yuv420KnownColoursLandBottomUp) {
  for (const uint32_t fourcc : {kPixNV12, kPixYU12}) {
    SCOPED_TRACE(fourcc == kPixNV12 ? "NV12" : "YU12");
    const std::vector<uint8_t> frame = Yuv420Frame(fourcc);
    ASSERT_EQ(frame.size(), 8u * 4 * 3 / 2);
    std::vector<uint8_t> sample(Rgb24SampleBytes(4, 4) + 4, 0x55);
    ASSERT_TRUE(ConvertToRgb24Sample(Format(fourcc, 4, 4, 8), frame.data(), frame.size(),
                                     sample.data(), Rgb24SampleBytes(4, 4)));
    for (int x = 0; x < 4; ++x) {
      ExpectNear(SamplePixel(sample, 4, 4, x, 0), {0, 0, 255}, 6, "red on top");
      ExpectNear(SamplePixel(sample, 4, 4, x, 3), {255, 0, 0}, 6, "blue below");
    }
    EXPECT_EQ(sample[Rgb24SampleBytes(4, 4)], 0x55) << "wrote past the sample";
    // A frame one byte short, or of odd size, is refused.
    EXPECT_FALSE(ConvertToRgb24Sample(Format(fourcc, 4, 4, 8), frame.data(), frame.size() - 1,
                                      sample.data(), sample.size()));
    EXPECT_FALSE(ConvertToRgb24Sample(Format(fourcc, 4, 3, 8), frame.data(), frame.size(),
                                      sample.data(), sample.size()));
  }
}

TEST(PixelConvert, MjpgIsDecodedBottomUp) {
  cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(255, 255, 255));
  picture.rowRange(24, 48).setTo(cv::Scalar(255, 0, 0));  // blue lower half
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95}));
  std::vector<uint8_t> sample(Rgb24SampleBytes(64, 48));
  ASSERT_TRUE(ConvertToRgb24Sample(Format(kPixMJPG, 64, 48), jpeg.data(), jpeg.size(),
                                   sample.data(), sample.size()));
  ExpectNear(SamplePixel(sample, 64, 48, 10, 2), {255, 255, 255}, 8, "top");
  ExpectNear(SamplePixel(sample, 64, 48, 10, 45), {255, 0, 0}, 8, "bottom");
}

TEST(PixelConvert, RefusesWhatItCannotConvertSafely) {
  cv::Mat picture(48, 64, CV_8UC3, cv::Scalar(10, 20, 30));
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
  const std::vector<uint8_t> yuyv(64 * 48 * 2, 128), bgr(64 * 48 * 3, 7);
  const std::vector<uint8_t> garbage(5000, 0x42);
  // Starts and ends like a JPEG; the decoder gives up in between.
  std::vector<uint8_t> framedGarbage = garbage;
  framedGarbage[0] = 0xFF, framedGarbage[1] = 0xD8;
  framedGarbage[4998] = 0xFF, framedGarbage[4999] = 0xD9;
  // All headers with the right size, but the picture itself missing.
  std::vector<uint8_t> noScan;
  for (size_t i = 0; i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA); ++i)
    noScan.push_back(jpeg[i]);
  noScan.insert(noScan.end(), {0xFF, 0xD9});
  // Headers and the start of the scan, then the end marker: whole by its
  // ends, but the decoder only warns and would fill the rest with grey.
  cv::Mat noise(48, 64, CV_8UC3);
  cv::randu(noise, 0, 256);
  std::vector<uint8_t> cutScan;
  ASSERT_TRUE(cv::imencode(".jpg", noise, cutScan));
  size_t scanAt = 0;
  while (scanAt + 1 < cutScan.size() && !(cutScan[scanAt] == 0xFF && cutScan[scanAt + 1] == 0xDA))
    ++scanAt;
  cutScan.resize(scanAt + (cutScan.size() - scanAt) / 2);
  cutScan.insert(cutScan.end(), {0xFF, 0xD9});
  const size_t sampleBytes = Rgb24SampleBytes(64, 48);

  struct Case {
    const char* what;
    VideoFormat format;
    const std::vector<uint8_t>* src;
    size_t srcBytes;
    size_t dstBytes;
  };
  const Case cases[] = {
      {"YUYV one byte short", Format(kPixYUYV, 64, 48), &yuyv, yuyv.size() - 1, sampleBytes},
      {"YUYV short for its line pitch", Format(kPixYUYV, 64, 48, 130), &yuyv, yuyv.size(),
       sampleBytes},
      {"YUYV pitch below a line", Format(kPixYUYV, 64, 48, 100), &yuyv, yuyv.size(), sampleBytes},
      {"YUYV odd width", Format(kPixYUYV, 63, 48), &yuyv, yuyv.size(), sampleBytes},
      {"BGR3 one byte short", Format(kPixBGR24, 64, 48), &bgr, bgr.size() - 1, sampleBytes},
      {"MJPG cut short", Format(kPixMJPG, 64, 48), &jpeg, jpeg.size() / 3, sampleBytes},
      {"MJPG garbage", Format(kPixMJPG, 64, 48), &garbage, garbage.size(), sampleBytes},
      {"MJPG markers around garbage", Format(kPixMJPG, 64, 48), &framedGarbage,
       framedGarbage.size(), sampleBytes},
      {"MJPG without its scan", Format(kPixMJPG, 64, 48), &noScan, noScan.size(), sampleBytes},
      {"MJPG scan cut before its end marker", Format(kPixMJPG, 64, 48), &cutScan, cutScan.size(),
       sampleBytes},
      {"MJPG of another size", Format(kPixMJPG, 32, 24), &jpeg, jpeg.size(), sampleBytes},
      {"MJPG empty", Format(kPixMJPG, 64, 48), &jpeg, 0, sampleBytes},
      {"destination short", Format(kPixYUYV, 64, 48), &yuyv, yuyv.size(), sampleBytes - 1},
      {"unknown format", Format(MakeFourCC('H', '2', '6', '4'), 64, 48), &yuyv, yuyv.size(),
       sampleBytes},
      {"NV12 pitch below a line", Format(kPixNV12, 64, 48, 60), &yuyv, yuyv.size(), sampleBytes},
      {"no size", Format(kPixYUYV, 0, 0), &yuyv, yuyv.size(), sampleBytes},
  };
  // A good frame first, so a decoder that keeps its last picture would be caught.
  std::vector<uint8_t> good(sampleBytes);
  ASSERT_TRUE(ConvertToRgb24Sample(Format(kPixMJPG, 64, 48), jpeg.data(), jpeg.size(), good.data(),
                                   good.size()));
  for (const Case& c : cases) {
    // Exactly the bytes the case allows, so a read beyond them shows up under a sanitizer.
    std::vector<uint8_t> src(c.src->begin(), c.src->begin() + ptrdiff_t(c.srcBytes));
    std::vector<uint8_t> dst(c.dstBytes);
    EXPECT_FALSE(ConvertToRgb24Sample(c.format, src.data(), src.size(), dst.data(), dst.size()))
        << c.what;
  }
}

// A picture with every kind of change: colour ramps both ways and a sharp
// edge, so a row or channel out of place shows.
cv::Mat Ramps(int width, int height) {
  cv::Mat picture(height, width, CV_8UC3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.at<cv::Vec3b>(y, x) = {uint8_t(x * 255 / width), uint8_t(y * 255 / height),
                                     uint8_t(x < width / 2 ? 40 : 220)};
  return picture;
}

// The frame's rows spread over lines of `stride` bytes, as a driver pads them.
std::vector<uint8_t> Padded(const std::vector<uint8_t>& packed, size_t line, size_t stride,
                            size_t lines) {
  std::vector<uint8_t> out(stride * lines, 0xEE);
  for (size_t y = 0; y < lines; ++y) std::memcpy(&out[y * stride], &packed[y * line], line);
  return out;
}

// What the converters did before, with OpenCV: convert top-down, then flip.
cv::Mat OpenCvReference(uint32_t fourcc, const std::vector<uint8_t>& packed, int width,
                        int height) {
  cv::Mat bgr;
  auto* data = const_cast<uint8_t*>(packed.data());
  if (fourcc == kPixYUYV)
    cv::cvtColor(cv::Mat(height, width, CV_8UC2, data), bgr, cv::COLOR_YUV2BGR_YUYV);
  else if (fourcc == kPixNV12)
    cv::cvtColor(cv::Mat(height * 3 / 2, width, CV_8UC1, data), bgr, cv::COLOR_YUV2BGR_NV12);
  else if (fourcc == kPixYU12)
    cv::cvtColor(cv::Mat(height * 3 / 2, width, CV_8UC1, data), bgr, cv::COLOR_YUV2BGR_I420);
  else if (fourcc == kPixMJPG)
    bgr = cv::imdecode(cv::Mat(1, int(packed.size()), CV_8UC1, data), cv::IMREAD_COLOR);
  else
    bgr = cv::Mat(height, width, CV_8UC3, data).clone();
  return bgr;
}

// Every format of the table against the OpenCV conversion it replaced, on
// tight and on padded driver lines, at a width whose sample rows need
// padding. YUV maths may round a level or two apart; JPEG decoding is the
// same library underneath.
TEST(PixelConvert, EveryFormatMatchesTheOpenCvConversion) {
  constexpr int kWidth = 66, kHeight = 48;  // 198-byte rows padded to 200
  const cv::Mat picture = Ramps(kWidth, kHeight);
  PixelConverter converter;  // one for all: it keeps no picture between frames
  for (const PixelFormatInfo& format : PixelFormats()) {
    SCOPED_TRACE(std::string(format.name));
    std::vector<uint8_t> packed;
    ASSERT_TRUE(EncodeFrame(picture, format.fourcc, packed));
    const cv::Mat expected = OpenCvReference(format.fourcc, packed, kWidth, kHeight);
    ASSERT_EQ(expected.size(), picture.size());
    const int tolerance = format.fourcc == kPixMJPG || format.fourcc == kPixBGR24 ? 0 : 3;
    const uint32_t line = LineBytes(format.fourcc, kWidth);
    for (const uint32_t padding : {0u, 12u}) {
      if (padding && line == 0) continue;  // compressed frames have no lines
      SCOPED_TRACE(padding ? "padded lines" : "tight lines");
      const size_t lines = format.planar420 ? kHeight * 3 / 2 : kHeight;
      // 4:2:0 chroma lines are half the luma's; a padded frame keeps that.
      std::vector<uint8_t> frame = packed;
      if (padding && !format.planar420) frame = Padded(packed, line, line + padding, lines);
      if (padding && format.planar420) {
        const size_t stride = line + padding;
        frame = Padded(packed, line, stride, kHeight);
        const size_t chromaLine = format.fourcc == kPixNV12 ? line : line / 2;
        const size_t chromaStride = format.fourcc == kPixNV12 ? stride : stride / 2;
        const size_t chromaLines = format.fourcc == kPixNV12 ? kHeight / 2 : kHeight;
        const std::vector<uint8_t> chroma(packed.begin() + ptrdiff_t(line * kHeight), packed.end());
        const std::vector<uint8_t> spread = Padded(chroma, chromaLine, chromaStride, chromaLines);
        frame.insert(frame.end(), spread.begin(), spread.end());
      }
      std::vector<uint8_t> sample(Rgb24SampleBytes(kWidth, kHeight) + 4, 0x55);
      ASSERT_TRUE(converter.Convert(
          Format(format.fourcc, kWidth, kHeight, padding ? line + padding : 0), frame.data(),
          frame.size(), sample.data(), Rgb24SampleBytes(kWidth, kHeight)));
      int worst = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const cv::Vec3b got = SamplePixel(sample, kWidth, kHeight, x, y);
          const cv::Vec3b want = expected.at<cv::Vec3b>(y, x);
          for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
        }
      EXPECT_LE(worst, tolerance);
      for (int row = 0; row < kHeight; ++row) {
        EXPECT_EQ(sample[size_t(row) * 200 + 198], 0) << "padding of sample row " << row;
        EXPECT_EQ(sample[size_t(row) * 200 + 199], 0) << "padding of sample row " << row;
      }
      EXPECT_EQ(sample[Rgb24SampleBytes(kWidth, kHeight)], 0x55) << "wrote past the sample";
    }
  }
}

}  // namespace
