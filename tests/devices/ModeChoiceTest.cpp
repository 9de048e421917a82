// Which mode a capture node opens in: the choice of pixel format, size and
// frame rate from what the node enumerates, and why an open fails.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakeV4l2.h"
#include "FrameSink.h"
#include "platform/media/PixelFormats.h"
#include "platform/media/v4l2/ModeChoice.h"
#include "platform/media/v4l2/V4l2Device.h"

namespace {

using media::Interval;
using media::kPixBGR24;
using media::kPixMJPG;
using media::kPixYUYV;
using media::VideoFormat;

constexpr char kPath[] = "/dev/video0";
constexpr uint32_t kPixH264 = media::MakeFourCC('H', '2', '6', '4');

// One frame every 1/fps seconds, as V4L2 writes a rate.
v4l2_fract PerSecond(uint32_t fps) { return {1, fps}; }

std::vector<v4l2_fract> Rates(std::initializer_list<uint32_t> fps) {
  std::vector<v4l2_fract> intervals;
  for (uint32_t f : fps) intervals.push_back(PerSecond(f));
  return intervals;
}

// Needs at least one mode whose interval list is not empty, because it reads front() of both.
fake::Node NodeWith(std::vector<fake::Mode> modes) {
  fake::Node node;
  node.modes = std::move(modes);
  // Left by the last program in its first mode at its slowest rate.
  node.fourcc = node.modes.front().fourcc;
  node.width = node.modes.front().width;
  node.height = node.modes.front().height;
  node.interval = node.modes.front().intervals.back();
  return node;
}

struct Opened {
  uint32_t fourcc;
  int width, height;
  uint32_t fps;
};

struct CameraCase {
  const char* name;
  fake::Node node;
  Opened expected;
};

// The cameras webcam users meet, and the mode each opens in.
std::vector<CameraCase> Cameras() {
  fake::SizeRange stepwise;
  stepwise.fourcc = kPixYUYV;
  // Fields in v4l2_frmsize_stepwise order: widths 160..1920 step 16, heights 120..1080 step 8. 640
  // = 160 + 30*16 and 480 = 120 + 45*8 are on the grid.
  stepwise.range = {160, 1920, 16, 120, 1080, 8};
  stepwise.intervals = Rates({30, 25, 15});
  fake::Node stepwiseNode;
  stepwiseNode.ranges = {stepwise};
  stepwiseNode.fourcc = kPixYUYV;
  stepwiseNode.width = 160;
  stepwiseNode.height = 120;

  fake::SizeRange continuous;
  continuous.fourcc = kPixMJPG;
  // Nothing smaller than 800x600 exists, so the smallest size covering 640x480 is 800x600.
  continuous.range = {800, 1920, 1, 600, 1080, 1};
  continuous.continuous = true;
  continuous.intervals = Rates({60, 30});
  fake::Node continuousNode;
  continuousNode.ranges = {continuous};
  continuousNode.fourcc = kPixMJPG;
  continuousNode.width = 1920;
  continuousNode.height = 1080;

  // A driver that names its largest size as the largest number it can.
  fake::SizeRange unbounded = continuous;
  unbounded.fourcc = kPixYUYV;
  unbounded.range = {16, UINT32_MAX, 1, 16, UINT32_MAX, 1};
  unbounded.intervals = Rates({30, 25});
  fake::Node unboundedNode;
  unboundedNode.ranges = {unbounded};
  unboundedNode.fourcc = kPixYUYV;
  unboundedNode.width = 16;
  unboundedNode.height = 16;
  fake::Node unboundedSteps = unboundedNode;
  unboundedSteps.ranges[0].continuous = false;
  unboundedSteps.ranges[0].range = {16, 0xFFFFFFF0, 16, 16, 0xFFFFFFF0, 16};

  fake::Node h264Left =
      NodeWith({{kPixH264, 640, 480, Rates({30})}, {kPixMJPG, 640, 480, Rates({30, 25})}});
  return {
      {"YUYV and MJPG at 30, 25 and 15",
       NodeWith(
           {{kPixYUYV, 640, 480, Rates({30, 25, 15})}, {kPixMJPG, 640, 480, Rates({30, 25, 15})}}),
       {kPixYUYV, 640, 480, 25}},
      {"YUYV at 30 only", NodeWith({{kPixYUYV, 640, 480, Rates({30})}}), {kPixYUYV, 640, 480, 30}},
      {"YUYV at 10 at most, MJPG at 30",
       NodeWith({{kPixYUYV, 640, 480, Rates({10, 5})}, {kPixMJPG, 640, 480, Rates({30})}}),
       {kPixMJPG, 640, 480, 30}},
      {"HD webcam: MJPG 1280x720 only",
       NodeWith({{kPixMJPG, 1280, 720, Rates({30, 15})}}),
       {kPixMJPG, 1280, 720, 30}},
      {"larger sizes only: the smallest that covers 640x480",
       NodeWith({{kPixYUYV, 1920, 1080, Rates({5})},
                 {kPixYUYV, 800, 600, Rates({20})},
                 {kPixYUYV, 1280, 720, Rates({10})},
                 {kPixYUYV, 320, 240, Rates({30})}}),
       {kPixYUYV, 800, 600, 20}},
      {"small sensor: the largest it has",
       NodeWith({{kPixYUYV, 176, 144, Rates({30})}, {kPixYUYV, 352, 288, Rates({30, 15})}}),
       {kPixYUYV, 352, 288, 30}},
      {"YUYV at 60 and 50 only: the slowest still fast enough",
       NodeWith({{kPixYUYV, 640, 480, Rates({60, 50})}}),
       {kPixYUYV, 640, 480, 50}},
      {"BGR3 besides a slow YUYV",
       NodeWith({{kPixYUYV, 640, 480, Rates({15})}, {kPixBGR24, 640, 480, Rates({30})}}),
       {kPixBGR24, 640, 480, 30}},
      {"stepwise sizes", stepwiseNode, {kPixYUYV, 640, 480, 25}},
      {"continuous sizes from 800x600", continuousNode, {kPixMJPG, 800, 600, 30}},
      {"left in H.264", h264Left, {kPixMJPG, 640, 480, 25}},
      {"NV12 only, as some laptop sensors give",
       NodeWith({{kPixH264, 1280, 720, Rates({30})}, {media::kPixNV12, 640, 480, Rates({30, 25})}}),
       {media::kPixNV12, 640, 480, 25}},
      {"continuous sizes up to 2^32 - 1", unboundedNode, {kPixYUYV, 640, 480, 25}},
      {"stepwise sizes up to 2^32 - 16", unboundedSteps, {kPixYUYV, 640, 480, 25}},
  };
}

TEST(ModeChoice, EachCameraOpensInTheModeTheRecorderWants) {
  for (const CameraCase& c : Cameras()) {
    SCOPED_TRACE(c.name);
    auto ops = std::make_shared<fake::Device>();
    ops->AddNode(kPath, c.node);
    int err = -1;
    // Open goes through the fake, which answers S_FMT and S_PARM with what it grants; GetFormat
    // then reads that mode back.
    auto device = media::V4l2Device::Open(ops, kPath, err);
    ASSERT_TRUE(device) << "error " << err;
    VideoFormat format;
    ASSERT_EQ(device->GetFormat(format), 0);
    EXPECT_EQ(media::FourccName(format.fourcc), media::FourccName(c.expected.fourcc));
    EXPECT_EQ(format.width, c.expected.width);
    EXPECT_EQ(format.height, c.expected.height);
    EXPECT_EQ(format.intervalNumerator, 1u) << "the rate read back from the driver";
    // A rate of N fps is checked as interval 1/N.
    EXPECT_EQ(format.intervalDenominator, c.expected.fps);
  }
}

media::IntervalOffer Discrete(std::vector<Interval> intervals) {
  media::IntervalOffer offer;
  offer.discrete = std::move(intervals);
  return offer;
}

TEST(ModeChoice, IntervalNearestTheWantedRate) {
  const Interval every25th{1, 25};
  struct Case {
    const char* name;
    media::IntervalOffer offer;
    Interval expected;
  };
  media::IntervalOffer stepwise;
  stepwise.stepwise = true;
  stepwise.min = {1, 60};
  stepwise.max = {1, 1};
  // 1/25 s is 2.4/60, so the step at or below the wanted interval is 2/60, which equals the
  // expected 1/30.
  stepwise.step = {1, 60};  // 1/60, 2/60, ... : 2/60 is 30 fps, 3/60 is 20 fps
  media::IntervalOffer continuous = stepwise;
  continuous.step = {};
  media::IntervalOffer tooSlow = stepwise;
  // Intervals start at 1/10 s, all slower than 25 fps, so the fastest one, 1/10, is expected.
  tooSlow.min = {1, 10};
  media::IntervalOffer tooFast = continuous;
  // Intervals end at 1/50 s, all faster than wanted, so the slowest one, 1/50, is expected.
  tooFast.max = {1, 50};
  // Bounds the wrong way round, as a driver that thinks in rates gives them.
  media::IntervalOffer reversed = continuous;
  reversed.min = {1, 5};
  reversed.max = {1, 30};
  media::IntervalOffer reversedSteps = reversed;
  reversedSteps.step = {1, 150};  // 5/150 (30 fps), 6/150 (25 fps), ...
  media::IntervalOffer reversedSlow = reversedSteps;
  // With bounds 1/5 and 1/10, every interval lies between 0.1 and 0.2 seconds, so 1/10 is the
  // nearest.
  reversedSlow.max = {1, 10};
  const Case cases[] = {
      {"offered", Discrete({{1, 30}, {1, 25}, {1, 15}}), {1, 25}},
      {"faster only: the slowest of them", Discrete({{1, 60}, {1, 30}, {1, 50}}), {1, 30}},
      {"slower only: the fastest of them", Discrete({{1, 10}, {2, 15}, {1, 5}}), {1, 10}},
      {"25 written as 2/50", Discrete({{1, 30}, {2, 50}}), {2, 50}},
      {"nothing known: ask for it", Discrete({}), {1, 25}},
      {"stepwise: the step at or below", stepwise, {1, 30}},
      {"continuous", continuous, {1, 25}},
      {"stepwise, all slower", tooSlow, {1, 10}},
      {"continuous, all faster", tooFast, {1, 50}},
      {"continuous, bounds reversed", reversed, {1, 25}},
      {"stepwise, bounds reversed", reversedSteps, {1, 25}},
      {"stepwise, bounds reversed, all slower", reversedSlow, {1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case asks for 25 frames per second.
    const Interval chosen = media::ChooseInterval(c.offer, every25th);
    EXPECT_EQ(media::Compare(chosen, c.expected), 0)
        << chosen.numerator << "/" << chosen.denominator;
  }
}

TEST(ModeChoice, NothingConvertibleIsNoChoice) {
  // A mode list holding only H.264 gives no choice, and neither does an empty list.
  EXPECT_FALSE(media::ChooseMode({{kPixH264, 640, 480, {}}}, 640, 480, {1, 25}));
  EXPECT_FALSE(media::ChooseMode({}, 640, 480, {1, 25}));
}

// The causes the operator is told: what the V4L2 layer reports for each
// refusal of a held or forbidden node.
TEST(ModeChoice, RefusalsComeBackAsTheirCause) {
  struct Case {
    const char* name;
    int openError;       // open() fails
    unsigned long call;  // or this ioctl answers
    int err;
    bool atStart;  // the refusal comes when streaming starts
    int expected;
  };
  const Case cases[] = {
      {"no permission", EACCES, 0, 0, false, EACCES},
      {"not permitted", EPERM, 0, 0, false, EPERM},
      {"held: S_FMT", 0, VIDIOC_S_FMT, EBUSY, false, EBUSY},
      {"held: REQBUFS", 0, VIDIOC_REQBUFS, EBUSY, true, EBUSY},
      {"held: STREAMON", 0, VIDIOC_STREAMON, EBUSY, true, EBUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ops = std::make_shared<fake::Device>();
    fake::Node node = NodeWith({{kPixYUYV, 640, 480, Rates({25})}});
    node.openError = c.openError;
    ops->AddNode(kPath, node);
    // Refusals expected during Open are scripted here. Those for a later start are scripted after
    // Open, so Open's own calls succeed.
    if (c.call && !c.atStart) ops->FailIoctl(c.call, c.err);
    int err = 0;
    auto device = media::V4l2Device::Open(ops, kPath, err);
    if (!c.atStart) {
      EXPECT_FALSE(device);
      EXPECT_EQ(err, c.expected);
      // A refused open must not leave a descriptor open in the fake.
      EXPECT_EQ(ops->OpenCount(), 0);
      continue;
    }
    ASSERT_TRUE(device);
    // One failure, the FailIoctl default, for the first call of this request made by Start.
    ops->FailIoctl(c.call, c.err);
    FrameSink sink;
    // Start must return the refusal's errno value, not a generic error.
    EXPECT_EQ(device->Start(sink.OnFrame(), sink.OnEnd()), c.expected);
    EXPECT_EQ(ops->MappedCount(), 0) << "a refused start gives back what it took";
  }
}

}  // namespace
