// Cameras as they fail in use, played by the virtual camera on a clock the
// test moves: unplugged with and without a recording, slow, and stalled. A
// recording keeps the clock's pace (one frame a tick), is saved when the
// camera goes, and the operator is told.
#include <chrono>
#include <cstdlib>

#include "RecorderFixture.h"
#include "RecordingReadBack.h"
#include "platform/media/virtual/CameraClock.h"
#include "platform/media/virtual/VirtualCameraList.h"
#include "platform/os/SteadyClock.h"

using namespace uitest;
using namespace std::chrono_literals;
namespace camera_clock = media::camera_clock;

namespace {

class CameraFaultTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    camera_clock::UseManualClock();
    // The recording keeps pace with the same hand-moved clock.
    os::SetSteadyClockForTesting([] { return camera_clock::Now(); });
    media::ForgetUnpluggedVirtualCameras();
    // Only the virtual cameras: a camera attached to the machine changes nothing.
    devices_.reset();
    media::SetDeviceLister([] { return media::ListVirtualCameras(); });
  }

  void TearDown() override {
    RecorderTest::TearDown();
    media::SetDeviceLister({});
    unsetenv("MORVANE_VIRTUAL_CAMERAS");
    os::ClearSteadyClockForTesting();
    camera_clock::UseSteadyClock();
    media::ForgetUnpluggedVirtualCameras();
  }

  void Cameras(const char* value) { setenv("MORVANE_VIRTUAL_CAMERAS", value, 1); }

  // Opens the first camera, runs the pump by hand from here, and lets the
  // camera deliver its first frame to the preview.
  void OpenWarm(const char* minutes = "0") {
    OpenCameraForTicks(minutes);
    dlg_->OnTimer(0);  // starts the stream
    ASSERT_TRUE(camera_clock::Advance(0ms));
    dlg_->OnTimer(0);
    ASSERT_TRUE(dlg_->m_bFrameShown);
  }

  // 40 ms pass on the cameras' clock, then the timer ticks once.
  void Step() {
    ASSERT_TRUE(camera_clock::Advance(40ms)) << "a camera did not catch up";
    dlg_->OnTimer(0);
  }

  // Steps until a message box has come or `limit` ticks have passed.
  int StepUntilBox(const MessageBoxRecorder& boxes, int limit) {
    int steps = 0;
    while (boxes.boxes.empty() && steps < limit) {
      Step();
      ++steps;
    }
    return steps;
  }

  // Counts of a recording's frame numbers.
  struct Pace {
    int frames = 0;
    int repeats = 0;     // a frame written again on a tick without a new one
    int backwards = 0;   // a number lower than the one before
    int longestRun = 0;  // the most ticks one frame filled
  };
  static Pace PaceOf(const Recording& recording) {
    Pace pace;
    pace.frames = recording.frames;
    int run = 1;
    for (size_t i = 1; i < recording.numbers.size(); ++i) {
      const long long before = recording.numbers[i - 1];
      const long long now = recording.numbers[i];
      pace.repeats += now == before;
      pace.backwards += now < before;
      run = now == before ? run + 1 : 1;
      pace.longestRun = std::max(pace.longestRun, run);
    }
    return pace;
  }
};

TEST_F(CameraFaultTest, AnUnpluggedCameraIsClosedAndTheOperatorTold) {
  Cameras("Front:::gone=20");
  MessageBoxRecorder boxes;
  Run([&] {
    OpenWarm();
    const int steps = StepUntilBox(boxes, 100);
    EXPECT_LE(steps, 20) << "seen on the tick after the camera went";
    EXPECT_EQ(Buttons(), kNoCamera);
    EXPECT_FALSE(TimerRunning());
    EXPECT_TRUE(HasFocus(IDC_OPEN_CAMERA));
    EXPECT_FALSE(dlg_->m_pSource->m_bDeviceOpen);
    EXPECT_TRUE(AllBlack(dlg_->m_preview.GetSafeHwnd()->grab().toImage()));
    // Gone from the list as from the machine.
    EXPECT_TRUE(dlg_->m_pSource->ListDevices().empty());
  });
  EXPECT_EQ(Boxes(boxes),
            (std::vector<Box>{{"摄像机已断开连接!", "关闭摄像机", 0x40, dlg_.get()}}));
  EXPECT_TRUE(RecordingFiles().empty());
}

TEST_F(CameraFaultTest, AnUnpluggedCameraStopsTheRecordingWithEveryFrameSaved) {
  Cameras("Front:::gone=60");
  MessageBoxRecorder boxes;
  int written = 0;
  Run([&] {
    OpenWarm();
    Click(IDC_START_RECORDING);
    StepUntilBox(boxes, 200);
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_EQ(dlg_->m_pRecording, nullptr);
    EXPECT_EQ(Buttons(), kNoCamera);
    written = dlg_->m_nFramesWritten;
  });
  EXPECT_EQ(
      Boxes(boxes),
      (std::vector<Box>{{"摄像机已断开连接,录像已停止并保存!", "关闭摄像机", 0x40, dlg_.get()}}));
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  const Recording recording = ReadBack(files[0]);
  EXPECT_EQ(written, 59) << "the camera's frames 1 to 59";
  EXPECT_EQ(recording.frames, written);
  EXPECT_EQ(recording.numbers, Numbers(1, 59));
  EXPECT_EQ(recording.framesWithIndicator, 0);
}

TEST_F(CameraFaultTest, ARecordingThatReachesItsLimitAsTheCameraGoesIsWhole) {
  // Frame 0 goes to the preview; the recording's 1,500th frame is the
  // camera's last, and the tick that writes it also finds the camera gone.
  Cameras("Front:::gone=1501");
  MessageBoxRecorder boxes;
  Run([&] {
    OpenWarm("1");
    Click(IDC_START_RECORDING);
    for (int i = 0; i < 1499; ++i) Step();
    ASSERT_TRUE(dlg_->m_bRecording);
    ASSERT_TRUE(boxes.boxes.empty());
    Step();
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_EQ(dlg_->m_nFramesWritten, 1500);
    EXPECT_EQ(Buttons(), kNoCamera);
  });
  EXPECT_EQ(
      Boxes(boxes),
      (std::vector<Box>{{"摄像机已断开连接,录像已停止并保存!", "关闭摄像机", 0x40, dlg_.get()}}));
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadBack(files[0]).numbers, Numbers(1, 1500));
}

TEST_F(CameraFaultTest, ACameraPluggedInAgainIsListedAndOpens) {
  Cameras("Front:::gone=10,back=2000");
  MessageBoxRecorder boxes;
  Run([&] {
    OpenWarm();
    StepUntilBox(boxes, 100);
    ASSERT_EQ(Buttons(), kNoCamera);
    EXPECT_TRUE(dlg_->m_pSource->ListDevices().empty());
    ASSERT_TRUE(camera_clock::Advance(2000ms));
    EXPECT_EQ(dlg_->m_pSource->ListDevices(), std::vector<std::string>{"Front"});
    OpenWarm();
    EXPECT_EQ(Buttons(), kCameraOpen);
    EXPECT_GE(PreviewFrameNumber(), 0);
  });
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// One frame a tick, whatever the camera's rate: a recording of T seconds
// by the clock plays T seconds. A camera at 25 or faster writes no frame
// twice; a slower one repeats its last frame on the ticks it gives nothing.
TEST_F(CameraFaultTest, TheRecordingKeepsTheClocksPaceAtAnyCameraRate) {
  struct Case {
    const char* cameras;
    int repeats;  // of 250 ticks
  };
  const Case cases[] = {
      {"Fast::@30", 0},
      {"Even::@25", 0},
      {"Dim::@15", 100},    // 150 new frames in 10 s
      {"Dark::@7.5", 175},  // 75 new frames in 10 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cameras);
    Cameras(c.cameras);
    std::filesystem::remove_all(folder_ / "AVI");
    dlg_ = std::make_unique<TestableMorvaneDlg>();
    Run([&] {
      OpenWarm();
      Click(IDC_START_RECORDING);
      for (int i = 0; i < 250; ++i) Step();
      EXPECT_EQ(dlg_->m_nFramesWritten, 250);
      Click(IDC_STOP_RECORDING);
    });
    const std::vector<std::string> files = RecordingFiles();
    ASSERT_EQ(files.size(), 1u);
    const Recording recording = ReadBack(files[0]);
    const Pace pace = PaceOf(recording);
    EXPECT_EQ(pace.frames, 250) << "10 s by the clock, 10 s at 25 frames a second";
    if (c.repeats == 0) {
      EXPECT_EQ(pace.repeats, 0) << "locked to the camera: no frame twice";
    } else {
      EXPECT_NEAR(pace.repeats, c.repeats, 2);
    }
    EXPECT_EQ(pace.backwards, 0);
    EXPECT_EQ(recording.framesWithIndicator, 0) << "repeats included";
  }
}

TEST_F(CameraFaultTest, AStallIsBridgedByTheFrameBeforeIt) {
  Cameras("Front:::stall=100,stallms=3000");
  Run([&] {
    OpenWarm();
    Click(IDC_START_RECORDING);
    for (int i = 0; i < 250; ++i) Step();  // the stall begins 4 s in
    Click(IDC_STOP_RECORDING);
  });
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  const Recording recording = ReadBack(files[0]);
  const Pace pace = PaceOf(recording);
  EXPECT_EQ(pace.frames, 250) << "the 3 s are in the file";
  EXPECT_NEAR(pace.longestRun, 75, 2) << "the last frame before the stall fills it";
  EXPECT_NEAR(recording.numbers.back() - recording.numbers.front(), 249, 1)
      << "after it the camera's numbers go on by the clock";
  EXPECT_EQ(pace.backwards, 0);
  EXPECT_EQ(recording.framesWithIndicator, 0);
}

TEST_F(CameraFaultTest, AOneMinuteRecordingFromASlowCameraHoldsExactly1500Frames) {
  Cameras("Dim::@15");
  Run([&] {
    OpenWarm("1");
    Click(IDC_START_RECORDING);
    int steps = 0;
    while (dlg_->m_bRecording && steps < 1600) {
      Step();
      ++steps;
    }
    EXPECT_EQ(steps, 1500);
  });
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadBack(files[0]).frames, 1500);
}

TEST_F(CameraFaultTest, ARecordingWithoutAFrameLeavesNoFile) {
  Cameras("Front");
  Run([&] {
    OpenWarm();
    Click(IDC_START_RECORDING);  // started and stopped within one tick
    EXPECT_EQ(RecordingFiles().size(), 1u);
    Click(IDC_STOP_RECORDING);
    Step();
  });
  EXPECT_TRUE(RecordingFiles().empty());
}

}  // namespace
