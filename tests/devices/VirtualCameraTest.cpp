// The virtual camera: a numbered, upright picture in each pixel format, in
// order, until Stop.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <opencv2/core.hpp>

#include "FrameSink.h"
#include "platform/media/FrameCode.h"
#include "platform/media/PixelConvert.h"
#include "platform/media/virtual/VirtualCamera.h"

namespace {

using namespace media;

// Only the rate's numerator is set, so the denominator keeps the config's default; the interval
// checks and timings below, such as 1/25 for 25 fps and 10 ms periods at 100 fps, read it as 1.
VirtualCameraConfig Config(uint32_t fourcc, int width, int height, int fps = 50) {
  VirtualCameraConfig config;
  config.name = "Test";
  config.fourcc = fourcc;
  config.width = width;
  config.height = height;
  config.fpsNumerator = uint32_t(fps);
  return config;
}

// The frame as the capture graph would see it, turned top row first again.
cv::Mat Picture(const VideoFormat& format, const ReceivedFrame& frame) {
  // The conversion yields the bottom-up RGB24 sample the graph receives; on failure an empty Mat
  // comes back, which the caller asserts against.
  std::vector<uint8_t> sample(Rgb24SampleBytes(format.width, format.height));
  if (!ConvertToRgb24Sample(format, frame.bytes.data(), frame.bytes.size(), sample.data(),
                            sample.size()))
    return {};
  // The Mat wraps the local sample without copying and steps rows by the sample's stride; cv::flip
  // with flag 0 turns it top row first into a separate Mat, so the returned picture owns its
  // pixels and outlives the vector.
  cv::Mat bottomUp(format.height, format.width, CV_8UC3, sample.data(), Rgb24Stride(format.width));
  cv::Mat picture;
  cv::flip(bottomUp, picture, 0);
  return picture;
}

// For each format the camera runs until four frames arrive, then stops. Sequences start at 0 and
// only need to rise, so a skipped number passes; each frame's encoded code must equal its own
// sequence, and the picture must be upright.
TEST(VirtualCamera, StreamsNumberedUprightFramesInEachFormat) {
  const VirtualCameraConfig configs[] = {Config(kPixYUYV, 640, 480), Config(kPixMJPG, 320, 240),
                                         Config(kPixBGR24, 176, 144)};
  for (const VirtualCameraConfig& config : configs) {
    SCOPED_TRACE(testing::Message() << config.width << "x" << config.height);
    VirtualCamera camera(config);
    VideoFormat format;
    ASSERT_EQ(camera.GetFormat(format), 0);
    FrameSink sink;
    ASSERT_EQ(camera.Start(sink.OnFrame(), sink.OnEnd()), 0);
    ASSERT_TRUE(sink.WaitForFrames(4));
    camera.Stop();

    const auto frames = sink.Frames();
    EXPECT_EQ(frames.front().sequence, 0u);
    for (size_t i = 0; i < frames.size(); ++i) {
      if (i > 0) {
        EXPECT_GT(frames[i].sequence, frames[i - 1].sequence);
      }
      const cv::Mat picture = Picture(format, frames[i]);
      ASSERT_FALSE(picture.empty());
      EXPECT_EQ(ReadFrameCode(picture), (long long)frames[i].sequence);
      // White band on top, black at the bottom.
      const cv::Scalar top = cv::mean(picture.row(0)),
                       bottom = cv::mean(picture.row(picture.rows - 1));
      // A channel sum above 690 means each channel averages near white, and one below 75 near
      // black; the margins allow for lossy MJPG and the subsampled YUV conversion.
      EXPECT_GT(top[0] + top[1] + top[2], 3 * 230.0);
      EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 3 * 25.0);
    }
  }
}

// bytesPerLine is 320 pixels times 2 bytes of YUYV. SetFormat returns 0 even for another size and
// fourcc, but the applied format is always the camera's own YUYV 320x240: it never changes mode.
TEST(VirtualCamera, KeepsItsOwnFormat) {
  VirtualCamera camera(Config(kPixYUYV, 320, 240, 25));
  VideoFormat current;
  ASSERT_EQ(camera.GetFormat(current), 0);
  EXPECT_EQ(current.fourcc, kPixYUYV);
  EXPECT_EQ(current.bytesPerLine, 640u);
  EXPECT_EQ(current.sizeImage, 320u * 240 * 2);
  EXPECT_EQ(current.intervalNumerator, 1u);
  EXPECT_EQ(current.intervalDenominator, 25u);

  VideoFormat wanted = current, applied;
  ASSERT_EQ(camera.SetFormat(wanted, applied), 0);
  EXPECT_EQ(applied.width, 320);
  wanted.width = 640;
  wanted.height = 480;
  wanted.fourcc = kPixMJPG;
  ASSERT_EQ(camera.SetFormat(wanted, applied), 0);
  EXPECT_EQ(applied.fourcc, kPixYUYV);
  EXPECT_EQ(applied.width, 320);
  EXPECT_EQ(applied.height, 240);

  // The camera has one input, index 0; any other index gives EINVAL.
  EXPECT_EQ(camera.Inputs().size(), 1u);
  EXPECT_EQ(camera.SelectInput(0), 0);
  EXPECT_EQ(camera.SelectInput(1), EINVAL);
}

// At 100 fps the test yields until three frames arrive, then stops and waits 50 ms; any handler
// call after Stop has returned would set lateFrame. The second Stop shows stopping a stopped
// camera is accepted.
TEST(VirtualCamera, NoFrameArrivesAfterStopReturns) {
  VirtualCamera camera(Config(kPixYUYV, 160, 120, 100));
  std::atomic<bool> stopped{false}, lateFrame{false};
  std::atomic<int> frames{0};
  ASSERT_EQ(camera.Start(
                [&](const FrameView&) {
                  if (stopped) lateFrame = true;
                  ++frames;
                },
                nullptr),
            0);
  while (frames < 3) std::this_thread::yield();
  camera.Stop();
  stopped = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // five frame periods
  EXPECT_FALSE(lateFrame);
  camera.Stop();
}

// A Start while running returns EBUSY and leaves the first handlers in place; after Stop a new
// Start succeeds and its numbering begins again at 0.
TEST(VirtualCamera, RestartsAndRefusesASecondStart) {
  VirtualCamera camera(Config(kPixYUYV, 160, 120, 100));
  FrameSink first, second;
  ASSERT_EQ(camera.Start(first.OnFrame(), first.OnEnd()), 0);
  EXPECT_EQ(camera.Start(second.OnFrame(), second.OnEnd()), EBUSY);
  ASSERT_TRUE(first.WaitForFrames(2));
  camera.Stop();
  ASSERT_EQ(camera.Start(second.OnFrame(), second.OnEnd()), 0);
  ASSERT_TRUE(second.WaitForFrames(1));
  camera.Stop();
  EXPECT_EQ(second.Frames().front().sequence, 0u);
}

// Stop is called from inside the frame handler and must return there. The promise lets the test
// give up after 10 seconds instead of hanging, and handled staying at 1 shows no frame was
// delivered after that Stop.
TEST(VirtualCamera, StopFromTheFrameHandler) {
  VirtualCamera camera(Config(kPixYUYV, 160, 120, 100));
  std::atomic<int> handled{0};
  std::promise<void> stopped;
  ASSERT_EQ(camera.Start(
                [&](const FrameView&) {
                  if (++handled == 1) {
                    camera.Stop();
                    stopped.set_value();
                  }
                },
                nullptr),
            0);
  ASSERT_EQ(stopped.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  camera.Stop();
  EXPECT_EQ(handled, 1);
}

}  // namespace
