// A V4L2 camera (the fake node) in the capture graph, as the camera's open
// builds it: every pixel format the mode choice may pick connects and
// converts, and the graph's format request for the mode the open applied
// costs no call to the driver.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "FakeV4l2.h"
#include "media/GraphFixture.h"
#include "platform/media/PixelConvert.h"
#include "platform/media/PixelFormats.h"
#include "platform/media/dshow.h"
#include "platform/media/graph/CaptureFilter.h"
#include "platform/media/v4l2/V4l2Device.h"
#include "platform/media/virtual/FrameEncoder.h"

namespace {

using namespace media;

constexpr char kPath[] = "/dev/video0";

// Capture filter over an opened device -> grabber taking RGB24 -> null renderer.
using CameraGraph = graphtest::TestGraph;

// A camera offering `fourcc` only, at one size, left in it.
fake::Node OneFormatNode(uint32_t fourcc, int width, int height) {
  fake::Node node;
  node.formats = {fourcc};
  node.sizes = {{width, height}};
  node.fourcc = fourcc;
  node.width = width;
  node.height = height;
  return node;
}

TEST(FormatTable, EveryFormatTheModeChoiceMayPickConnectsAndConverts) {
  constexpr int kWidth = 64, kHeight = 48;
  cv::Mat picture(kHeight, kWidth, CV_8UC3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture.at<cv::Vec3b>(y, x) = {uint8_t(x * 4), uint8_t(y * 5), uint8_t(x < 32 ? 30 : 200)};

  for (const PixelFormatInfo& format : PixelFormats()) {
    SCOPED_TRACE(std::string(format.name));
    // The mappings agree with the row.
    VideoFormat described{format.fourcc, kWidth, kHeight};
    described.bytesPerLine = LineBytes(format.fourcc, kWidth);
    described.sizeImage = FrameBytes(format.fourcc, kWidth, kHeight);
    const MediaType type = VideoTypeFromFormat(described);
    EXPECT_EQ(type.get().subtype, format.subtype);
    EXPECT_EQ(FindPixelFormat(format.subtype), &format);
    const std::optional<VideoFormat> convertible = ConvertibleFormat(type.get());
    ASSERT_TRUE(convertible) << "a format the table lists is one the converter takes";
    EXPECT_EQ(convertible->fourcc, format.fourcc);

    // The mode choice takes it when a camera offers nothing else.
    auto fake = std::make_shared<fake::Device>();
    fake->AddNode(kPath, OneFormatNode(format.fourcc, kWidth, kHeight));
    int err = 0;
    std::unique_ptr<V4l2Device> device = V4l2Device::Open(fake, kPath, err);
    ASSERT_TRUE(device) << "open failed: " << err;
    VideoFormat opened;
    ASSERT_EQ(device->GetFormat(opened), 0);
    EXPECT_EQ(opened.fourcc, format.fourcc);

    // It connects through the graph and its frame reaches the grabber as the picture.
    CameraGraph g(std::move(device));
    ASSERT_EQ(g.RequestSize(kWidth, kHeight), S_OK);
    ASSERT_EQ(g.ConnectAll(), S_OK);
    std::vector<uint8_t> frame;
    ASSERT_TRUE(EncodeFrame(picture, format.fourcc, frame));
    std::vector<uint8_t> expected(Rgb24SampleBytes(kWidth, kHeight));
    ASSERT_TRUE(
        ConvertToRgb24Sample(opened, frame.data(), frame.size(), expected.data(), expected.size()));
    fake->Push({frame, 1});
    const std::vector<uint8_t> sample = g.NextSample();
    ASSERT_EQ(sample, expected);
    // And the converter's picture is the one encoded, bottom row first.
    long difference = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c)
          difference += std::abs(
              int(sample[Rgb24Stride(kWidth) * size_t(kHeight - 1 - y) + size_t(x) * 3 + c]) -
              picture.at<cv::Vec3b>(y, x)[c]);
    EXPECT_LT(double(difference) / (kWidth * kHeight * 3), 4.0) << "mean difference per channel";
  }
}

// A webcam left in another mode: the open chooses YUYV 640x480 at 25 fps.
fake::Node Webcam() {
  fake::Node node;
  node.modes = {{kPixYUYV, 640, 480, {{1, 30}, {1, 25}, {1, 15}}},
                {kPixYUYV, 320, 240, {{1, 30}, {1, 25}}},
                {kPixMJPG, 640, 480, {{1, 30}, {1, 25}}}};
  node.fourcc = kPixMJPG;
  node.width = 320;
  node.height = 240;
  node.interval = {1, 30};
  return node;
}

TEST(V4l2Graph, TheGraphsRequestForTheOpenedModeCallsNoIoctl) {
  auto fake = std::make_shared<fake::Device>();
  fake->AddNode(kPath, Webcam());
  int err = 0;
  std::unique_ptr<V4l2Device> device = V4l2Device::Open(fake, kPath, err);
  ASSERT_TRUE(device);
  const int openSetFormats = fake->Calls(VIDIOC_S_FMT);
  EXPECT_EQ(openSetFormats, 1) << "the open negotiates once";
  CameraGraph g(std::move(device));

  // The graph reads the current type, then asks for it at 640x480.
  AM_MEDIA_TYPE* current = nullptr;
  ASSERT_EQ(g.config->GetFormat(&current), S_OK);
  const int before = fake->TotalCalls();
  ASSERT_EQ(g.config->SetFormat(current), S_OK);
  EXPECT_EQ(fake->TotalCalls(), before) << "the mode applied at the open is not negotiated again";
  DeleteMediaType(current);

  // Another size is negotiated, and so is the way back; asking again is free.
  ASSERT_EQ(g.RequestSize(320, 240), S_OK);
  EXPECT_EQ(fake->Calls(VIDIOC_S_FMT), openSetFormats + 1);
  ASSERT_EQ(g.RequestSize(640, 480), S_OK);
  EXPECT_EQ(fake->Calls(VIDIOC_S_FMT), openSetFormats + 2);
  const int settled = fake->TotalCalls();
  ASSERT_EQ(g.RequestSize(640, 480), S_OK);
  EXPECT_EQ(fake->TotalCalls() - settled, 2) << "G_FMT and G_PARM of GetFormat only";

  // The mode is the one asked for, and it streams.
  ASSERT_EQ(g.ConnectAll(), S_OK);
  fake->Push({std::vector<uint8_t>(640 * 480 * 2, 128), 1});
  EXPECT_EQ(g.NextSample().size(), Rgb24SampleBytes(640, 480));
}

}  // namespace
