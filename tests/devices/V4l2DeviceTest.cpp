// The V4L2 device code driven through a fake device: format negotiation,
// inputs, streaming, and the ways a stream fails.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>

#include "FakeV4l2.h"
#include "FrameSink.h"
#include "platform/media/v4l2/V4l2Device.h"
#include "platform/media/v4l2/V4l2Stream.h"

namespace {

using media::kPixMJPG;
using media::kPixYUYV;
using media::VideoFormat;

// The node every fixture test opens unless it names another; SetUp registers the camera here.
constexpr char kPath[] = "/dev/video0";
// A format the node may list but the converter has no entry for, so the device must steer away
// from it.
constexpr uint32_t kPixH264 = media::MakeFourCC('H', '2', '6', '4');

// Counts the process's open descriptors; the directory iterator holds one of its own while
// counting, the same on every call, so only differences between two counts mean anything.
int OpenFdCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Each test gets a fresh fake device shared with the device under test, so the test can queue
// frames, inject failures and inspect driver state while the device runs.
class V4l2DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { AddNode(kPath, CameraNode()); }
  // A webcam left in YUYV 320x240 that can also do MJPG and 640x480; it
  // enumerates no frame intervals.
  static fake::Node CameraNode() {
    fake::Node node;
    node.formats = {kPixYUYV, kPixMJPG};
    node.sizes = {{640, 480}, {320, 240}};
    node.fourcc = kPixYUYV;
    node.width = 320;
    node.height = 240;
    node.inputs = {{"Camera 1", V4L2_INPUT_TYPE_CAMERA}};
    return node;
  }
  // Adding a node at a path already used is how a test gives the next Open a node in its initial
  // mode again.
  void AddNode(const std::string& path, fake::Node node) { m_fake->AddNode(path, std::move(node)); }
  // On failure the reason lands in m_openError, which ANodeWithoutAFormatWeConvertDoesNotOpen
  // checks.
  std::unique_ptr<media::V4l2Device> Open(const char* path = kPath) {
    return media::V4l2Device::Open(m_fake, path, m_openError);
  }
  // A whole 640x480 YUYV frame (the mode the camera opens in) filled with `value`.
  static std::vector<uint8_t> Frame(uint8_t value) {
    return std::vector<uint8_t>(640 * 480 * 2, value);
  }
  // Queues a whole frame as the driver's next filled buffer, tagged with the given sequence
  // number.
  void Push(uint8_t value, uint32_t sequence) { m_fake->Push({Frame(value), sequence}); }

  // Shared rather than owned: the device keeps its own reference, and tests go on inspecting the
  // fake after resetting the device.
  std::shared_ptr<fake::Device> m_fake = std::make_shared<fake::Device>();
  FrameSink m_sink;
  int m_openError = 0;  // why the last Open failed
};

// The node was left at 320x240, yet Open reports 640x480, so opening changes the mode; 1280 is 640
// pixels times two bytes, and 614400 the whole frame.
TEST_F(V4l2DeviceTest, OpensInThePreferredModeAndReportsIt) {
  auto device = Open();
  ASSERT_TRUE(device);
  VideoFormat format;
  ASSERT_EQ(device->GetFormat(format), 0);
  EXPECT_EQ(format.fourcc, kPixYUYV);
  EXPECT_EQ(format.width, 640);
  EXPECT_EQ(format.height, 480);
  EXPECT_EQ(format.bytesPerLine, 1280u);
  EXPECT_EQ(format.sizeImage, 640u * 480 * 2);
  EXPECT_EQ(format.intervalNumerator, 1u) << "a driver that lists no rates is asked for 25";
  EXPECT_EQ(format.intervalDenominator, 25u);
}

// With sizes 640x480 and 320x240 on offer, 400x300 fits only in 640x480, and 1920x1080 fits in
// neither, so the larger one is taken.
TEST_F(V4l2DeviceTest, SetFormatTakesTheNearestModeTheNodeOffers) {
  struct Case {
    uint32_t fourcc;
    int width, height;
    uint32_t appliedFourcc;
    int appliedWidth, appliedHeight;
  };
  const Case cases[] = {
      {kPixYUYV, 320, 240, kPixYUYV, 320, 240},
      {kPixYUYV, 400, 300, kPixYUYV, 640, 480},    // the smallest size that covers it
      {kPixMJPG, 1920, 1080, kPixMJPG, 640, 480},  // nothing covers it: the largest
      {0, 320, 240, kPixYUYV, 320, 240},           // no pixel format: keep the current one
      {kPixH264, 640, 480, kPixYUYV, 640, 480},    // one we do not convert: our choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    // Fresh node for each case: the zero-fourcc case expects YUYV, which holds only if the
    // previous case's MJPG does not carry over.
    AddNode(kPath, CameraNode());
    auto device = Open();
    ASSERT_TRUE(device);
    VideoFormat wanted, applied, current;
    wanted.fourcc = c.fourcc;
    wanted.width = c.width;
    wanted.height = c.height;
    ASSERT_EQ(device->SetFormat(wanted, applied), 0);
    EXPECT_EQ(applied.fourcc, c.appliedFourcc);
    EXPECT_EQ(applied.width, c.appliedWidth);
    EXPECT_EQ(applied.height, c.appliedHeight);
    // The driver's own report must agree with what SetFormat said it applied.
    ASSERT_EQ(device->GetFormat(current), 0);
    EXPECT_EQ(current.width, applied.width);
    EXPECT_EQ(current.sizeImage, applied.sizeImage);
  }
}

TEST_F(V4l2DeviceTest, SetFormatRidesOutInterruptedCalls) {
  auto device = Open();
  ASSERT_TRUE(device);
  // Three interrupted calls and then success: SetFormat must retry, making 4 calls in all.
  m_fake->FailIoctl(VIDIOC_S_FMT, EINTR, 3);
  // Taken after Open, so calls made while opening are not counted.
  const int before = m_fake->Calls(VIDIOC_S_FMT);
  VideoFormat wanted, applied;
  wanted.fourcc = kPixYUYV;
  wanted.width = 320;
  wanted.height = 240;
  ASSERT_EQ(device->SetFormat(wanted, applied), 0);
  EXPECT_EQ(applied.width, 320);
  EXPECT_EQ(m_fake->Calls(VIDIOC_S_FMT) - before, 4);
}

TEST_F(V4l2DeviceTest, SetFormatPassesOnTheDriversRefusal) {
  auto device = Open();
  ASSERT_TRUE(device);
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  VideoFormat wanted, applied;
  wanted.fourcc = kPixYUYV;
  wanted.width = 640;
  wanted.height = 480;
  // A format change while streaming is refused, and the driver's EBUSY is returned as is.
  EXPECT_EQ(device->SetFormat(wanted, applied), EBUSY);
  wanted.height = -480;
  // A negative height is refused with EINVAL, even while the stream runs.
  EXPECT_EQ(device->SetFormat(wanted, applied), EINVAL);
}

TEST_F(V4l2DeviceTest, ANodeWithoutAFormatWeConvertDoesNotOpen) {
  fake::Node node;
  node.formats = {kPixH264, kPixMJPG};
  node.sizes = {{640, 480}};
  node.fourcc = kPixH264;
  node.width = 640;
  node.height = 480;
  // video3 sits in H.264 but also lists MJPG; video4 below lists H.264 alone.
  AddNode("/dev/video3", node);
  node.formats = {kPixH264};
  AddNode("/dev/video4", node);

  VideoFormat format;
  auto convertible = Open("/dev/video3");
  ASSERT_TRUE(convertible) << "left in H.264, switched to MJPG";
  ASSERT_EQ(convertible->GetFormat(format), 0);
  EXPECT_EQ(format.fourcc, kPixMJPG);
  EXPECT_EQ(format.width, 640);

  EXPECT_FALSE(Open("/dev/video4"));
  EXPECT_EQ(m_openError, media::kErrNoConvertibleFormat);
  // Only video3's handle, still held by `convertible`, stays open.
  EXPECT_EQ(m_fake->OpenCount(), 1) << "the refused node is closed again";
}

TEST_F(V4l2DeviceTest, OpensOnlyStreamingCaptureNodes) {
  fake::Node metadata;
  // Metadata capture only, without the video capture capability.
  metadata.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  AddNode("/dev/video1", metadata);
  fake::Node readOnly;
  // Capture that can only read, without streaming.
  readOnly.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE;
  AddNode("/dev/video2", readOnly);

  EXPECT_FALSE(Open("/dev/video1"));
  EXPECT_FALSE(Open("/dev/video2"));
  EXPECT_FALSE(Open("/dev/video9"));
  // Neither refused node nor the missing video9 leaves a handle open.
  EXPECT_EQ(m_fake->OpenCount(), 0);
  {
    auto device = Open();
    EXPECT_TRUE(device);
    EXPECT_EQ(m_fake->OpenCount(), 1);
  }
  // Destroying the device closes its node.
  EXPECT_EQ(m_fake->OpenCount(), 0);
}

TEST_F(V4l2DeviceTest, InputsMapToConnectorTypes) {
  fake::Node card = CameraNode();
  // The connector type comes from the input type and then the name: a camera-type input called
  // Camera maps to parallel digital, while Composite1 and CVBS map to composite and S-Video to
  // S-Video.
  card.inputs = {{"Television", V4L2_INPUT_TYPE_TUNER},
                 {"Camera", V4L2_INPUT_TYPE_CAMERA},
                 {"Composite1", V4L2_INPUT_TYPE_CAMERA},
                 {"S-Video", V4L2_INPUT_TYPE_CAMERA},
                 {"CVBS", V4L2_INPUT_TYPE_CAMERA}};
  AddNode("/dev/video5", card);
  auto device = Open("/dev/video5");
  ASSERT_TRUE(device);
  const auto inputs = device->Inputs();
  ASSERT_EQ(inputs.size(), 5u);
  const int expected[] = {media::kPhysVideoTuner, media::kPhysVideoParallelDigital,
                          media::kPhysVideoComposite, media::kPhysVideoSVideo,
                          media::kPhysVideoComposite};
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(inputs[i].name, card.inputs[i].first);
    EXPECT_EQ(inputs[i].physicalType, expected[i]) << inputs[i].name;
  }
  EXPECT_EQ(device->SelectInput(2), 0);
  EXPECT_EQ(m_fake->SelectedInput("/dev/video5"), 2);
  // Five inputs means indices 0 to 4; 5 and -1 are refused and leave input 2 selected.
  EXPECT_EQ(device->SelectInput(5), EINVAL);
  EXPECT_EQ(device->SelectInput(-1), EINVAL);
  EXPECT_EQ(m_fake->SelectedInput("/dev/video5"), 2);
}

TEST_F(V4l2DeviceTest, StreamsFramesAsTheDriverFilledThem) {
  auto device = Open();
  ASSERT_TRUE(device);
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  EXPECT_TRUE(m_fake->Streaming(kPath));
  // More frames than buffers: each must come back to the driver.
  for (uint8_t i = 0; i < 10; ++i) Push(uint8_t(10 + i), i);
  ASSERT_TRUE(m_sink.WaitForFrames(10));
  device->Stop();

  const auto frames = m_sink.Frames();
  ASSERT_EQ(frames.size(), 10u);
  for (uint8_t i = 0; i < 10; ++i) {
    EXPECT_EQ(frames[i].sequence, i);
    EXPECT_EQ(frames[i].bytes, Frame(uint8_t(10 + i)));
  }
  EXPECT_TRUE(m_sink.Ends().empty());
  EXPECT_FALSE(m_fake->Streaming(kPath));
  // After Stop, streaming is off, every mapping is undone and the driver holds no buffers.
  EXPECT_EQ(m_fake->MappedCount(), 0);
  EXPECT_EQ(m_fake->BufferCount(kPath), 0u);
  EXPECT_EQ(device->Stats().delivered, 10u);
}

TEST_F(V4l2DeviceTest, BadBuffersAreDroppedAndSequenceGapsCounted) {
  auto device = Open();
  ASSERT_TRUE(device);
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  m_fake->Push({Frame(1), 0});
  // Four buffers in a row are rejected: marked in error, holding no bytes, too short, and
  // reporting a byte count unlike the one the tests push elsewhere.
  m_fake->Push({Frame(2), 1, V4L2_BUF_FLAG_ERROR});
  m_fake->Push({Frame(3), 2, 0, 0});                  // nothing in it
  m_fake->Push({std::vector<uint8_t>(1000, 4), 3});   // torn
  m_fake->Push({Frame(5), 4, 0, 320 * 240 * 2 + 1});  // more than the buffer holds
  // The last sequence seen was 4 from a rejected buffer, so 7 makes lost 2; counting from the last
  // delivered frame, sequence 0, would give 6, so gaps follow every dequeued buffer.
  m_fake->Push({Frame(6), 7});                        // 5 and 6 never came
  ASSERT_TRUE(m_sink.WaitForFrames(2));
  device->Stop();

  const auto frames = m_sink.Frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].bytes, Frame(1));
  EXPECT_EQ(frames[1].bytes, Frame(6));
  EXPECT_EQ(frames[1].sequence, 7u);
  const media::StreamStats stats = device->Stats();
  EXPECT_EQ(stats.delivered, 2u);
  EXPECT_EQ(stats.rejected, 4u);
  EXPECT_EQ(stats.lost, 2u);
}

TEST_F(V4l2DeviceTest, InterruptedPollAndDequeueAreRetried) {
  auto device = Open();
  ASSERT_TRUE(device);
  // Three interrupted polls and three interrupted dequeues must all be retried without ending the
  // stream.
  m_fake->FailPoll(EINTR, 3);
  m_fake->FailIoctl(VIDIOC_DQBUF, EINTR, 3);
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  for (uint8_t i = 0; i < 3; ++i) Push(i, i);
  ASSERT_TRUE(m_sink.WaitForFrames(3));
  device->Stop();
  EXPECT_EQ(m_sink.Frames().back().bytes, Frame(2));
  EXPECT_TRUE(m_sink.Ends().empty());
}

TEST_F(V4l2DeviceTest, TransientDequeueErrorsKeepTheStreamGoing) {
  auto device = Open();
  ASSERT_TRUE(device);
  // Two dequeue failures with EIO are counted as rejected buffers, and both frames pushed
  // afterwards still arrive.
  m_fake->FailIoctl(VIDIOC_DQBUF, EIO, 2);  // signal loss on an analogue input
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  Push(1, 0);
  Push(2, 1);
  ASSERT_TRUE(m_sink.WaitForFrames(2));
  device->Stop();
  EXPECT_TRUE(m_sink.Ends().empty());
  EXPECT_EQ(device->Stats().rejected, 2u);
}

TEST_F(V4l2DeviceTest, ABufferIndexOutOfRangeEndsTheStream) {
  auto device = Open();
  ASSERT_TRUE(device);
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  // Index 99 names a buffer the device never mapped: the stream ends with EINVAL, delivers nothing
  // and unmaps its buffers.
  m_fake->Push({Frame(1), 0, 0, -1, 99});
  ASSERT_TRUE(m_sink.WaitForEnd());
  device->Stop();
  EXPECT_TRUE(m_sink.Frames().empty());
  EXPECT_EQ(m_sink.Ends(), std::vector<int>{EINVAL});
  EXPECT_EQ(m_fake->MappedCount(), 0);
}

TEST_F(V4l2DeviceTest, UnpluggedDeviceEndsTheStreamOnce) {
  // Each way of unplugging gets its own fake and sink, so the first pass leaves no state for the
  // second.
  for (const fake::Unplug how : {fake::Unplug::DequeueFails, fake::Unplug::PollError}) {
    SCOPED_TRACE(how == fake::Unplug::DequeueFails ? "DQBUF fails" : "poll reports an error");
    auto fakeDevice = std::make_shared<fake::Device>();
    fakeDevice->AddNode(kPath, CameraNode());
    FrameSink sink;
    int err = 0;
    auto device = media::V4l2Device::Open(fakeDevice, kPath, err);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->Start(sink.OnFrame(), sink.OnEnd()), 0);
    fakeDevice->Push({Frame(7), 0});
    ASSERT_TRUE(sink.WaitForFrames(1));
    fakeDevice->Unplug(how);
    ASSERT_TRUE(sink.WaitForEnd());
    device->Stop();
    // The second Stop must do nothing, and the end stays reported once, with ENODEV.
    device->Stop();
    EXPECT_EQ(sink.Ends(), std::vector<int>{ENODEV});
    EXPECT_EQ(fakeDevice->MappedCount(), 0);
    device.reset();
    EXPECT_EQ(fakeDevice->OpenCount(), 0);
  }
}

TEST_F(V4l2DeviceTest, StopWakesAThreadBlockedInPoll) {
  auto device = Open();
  ASSERT_TRUE(device);
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  // Makes sure the loop is already inside poll, so Stop has to wake it.
  ASSERT_TRUE(m_fake->WaitForBlockedPoll());
  device->Stop();
  // Woken by the stop event, not by the poll's own timeout.
  EXPECT_TRUE(m_fake->PollWokenByOtherFd());
  EXPECT_FALSE(m_fake->Streaming(kPath));
  EXPECT_TRUE(m_sink.Ends().empty());
}

TEST_F(V4l2DeviceTest, FailedStartGivesBackWhatItTook) {
  auto device = Open();
  ASSERT_TRUE(device);
  const int fdsBefore = OpenFdCount();
  // Mapping fails partway through the buffers: Start returns ENOMEM and the buffers it had mapped
  // are released, along with any descriptors it opened.
  m_fake->FailMmapAt(2);
  EXPECT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), ENOMEM);
  EXPECT_EQ(m_fake->MappedCount(), 0);
  EXPECT_EQ(m_fake->BufferCount(kPath), 0u);
  EXPECT_EQ(OpenFdCount(), fdsBefore);

  // -1 turns the mmap failure off, so only the stream-on failure applies.
  m_fake->FailMmapAt(-1);
  m_fake->FailIoctl(VIDIOC_STREAMON, EIO);
  EXPECT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), EIO);
  EXPECT_EQ(m_fake->MappedCount(), 0);
  EXPECT_EQ(OpenFdCount(), fdsBefore);

  // After two failed starts the device can still be started and deliver frames.
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  Push(9, 0);
  EXPECT_TRUE(m_sink.WaitForFrames(1));
}

TEST_F(V4l2DeviceTest, StartAndStopFollowTheStreamsLife) {
  auto device = Open();
  ASSERT_TRUE(device);
  // Stopping a device that never started has no effect.
  device->Stop();  // before any start
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  // A second Start while running is refused with EBUSY.
  EXPECT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), EBUSY);
  Push(1, 0);
  ASSERT_TRUE(m_sink.WaitForFrames(1));
  device->Stop();
  device->Stop();
  // Restarting works; the sink keeps earlier frames, so the new frame is the second.
  ASSERT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
  Push(2, 1);
  ASSERT_TRUE(m_sink.WaitForFrames(2));
  EXPECT_EQ(m_sink.Frames()[1].bytes, Frame(2));
}

TEST_F(V4l2DeviceTest, StopFromTheFrameHandlerEndsTheLoop) {
  auto device = Open();
  ASSERT_TRUE(device);
  std::atomic<int> handled{0};
  std::promise<void> stopped;
  ASSERT_EQ(device->Start(
                [&](const media::FrameView&) {
                  ++handled;
                  // Runs on the loop's own thread, so Stop cannot wait there for the loop to
                  // finish.
                  device->Stop();  // must neither deadlock nor join itself
                  stopped.set_value();
                },
                m_sink.OnEnd()),
            0);
  Push(1, 0);
  Push(2, 1);
  ASSERT_EQ(stopped.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  device->Stop();  // joins the loop the handler ended
  // Two frames were pushed but only one handled: no frame reaches the handler once Stop has run.
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(m_fake->Streaming(kPath));
  // A stream the handler stopped can be started again.
  EXPECT_EQ(device->Start(m_sink.OnFrame(), m_sink.OnEnd()), 0);
}

TEST_F(V4l2DeviceTest, StopFromTheFirstFrameHandlerBeforeStartReturns) {
  // Frames already waiting when the stream starts reach the handler at once,
  // possibly while Start is still on its way back; Stop from there must end
  // the loop all the same, without deadlock or a thread joining itself.
  // The hook holds Start in that window until the handler has stopped.
  auto device = Open();
  ASSERT_TRUE(device);
  // Queued before Start, so both are ready the moment streaming begins.
  Push(1, 0);
  Push(2, 1);
  std::promise<void> stopped;
  std::shared_future<void> stoppedDone = stopped.get_future().share();
  std::atomic<bool> first{true};
  std::atomic<bool> heldInStart{false};
  // The hook runs inside Start and holds it for up to ten seconds, until the handler's Stop is
  // done.
  media::V4l2Stream::SetStartedHookForTesting([&] {
    heldInStart = true;
    stoppedDone.wait_for(std::chrono::seconds(10));
  });
  const int started = device->Start(
      [&](const media::FrameView&) {
        if (first.exchange(false)) {
          device->Stop();
          stopped.set_value();
        }
      },
      m_sink.OnEnd());
  // Cleared before any assertion can return early, since the static hook refers to this test's
  // locals by reference.
  media::V4l2Stream::SetStartedHookForTesting({});
  ASSERT_EQ(started, 0);
  EXPECT_TRUE(heldInStart);
  ASSERT_EQ(stoppedDone.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the handler's Stop came while Start had not returned";
  device->Stop();
  EXPECT_FALSE(m_fake->Streaming(kPath));
}

}  // namespace
