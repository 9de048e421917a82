// Opening and closing the camera: the boxes, the states the window moves
// between, the timer, and the minutes the video source dialog hands back.
#include "RecorderFixture.h"

using namespace uitest;

// With an empty device list, opening stops before any dialog appears. The running modal is still
// the recorder window, and the buttons and timer stay in the no-camera state.
TEST_F(RecorderTest, WithoutACameraOpenCameraOnlyWarns) {
  List({});
  MessageBoxRecorder boxes;
  Run([&] {
    Click(IDC_OPEN_CAMERA);
    EXPECT_EQ(AfxGetRunningModal(), dlg_.get()) << "no video source dialog";
    EXPECT_EQ(Buttons(), kNoCamera);
    EXPECT_FALSE(TimerRunning());
  });
  // Boxes reduces each recorded box to its text, caption, flags and owner. One comparison
  // therefore checks both that exactly one box came and what it said.
  EXPECT_EQ(Boxes(boxes),
            (std::vector<Box>{{"当前电脑没有连接摄像机!", "打开摄像机", 0x30, dlg_.get()}}));
}

// Cancelling the dialog and accepting a device that will not open must both leave the window as it
// was, including its minutes.
TEST_F(RecorderTest, AnOpenThatDoesNotHappenChangesNothing) {
  struct Case {
    const char* name;
    bool listUnopenable;  // the chosen device cannot be opened
    bool accept;          // OK in the video source dialog, else Escape
    std::vector<std::string> texts;
  };
  // The first case keeps the device list the fixture set up; only the second case replaces it.
  const Case cases[] = {
      {"dialog cancelled", false, false, {}},
      {"device does not open", true, true, {"打开摄像机失败!"}},
  };
  for (const Case& c : cases) {
    if (c.listUnopenable) {
      List({fake::Unopenable("坏相机")});
    }
    // A fresh window for each case, so no minutes or boxes carry over from the case before.
    dlg_ = std::make_unique<TestableMorvaneDlg>();
    MessageBoxRecorder boxes;
    std::string offeredAgain;
    Run([&] {
      // "7" is typed in the dialog, yet m_nMinutes must stay at 1, the value it held before this
      // open.
      OpenCamera("7", c.accept);
      EXPECT_EQ(Buttons(), kNoCamera) << c.name;
      EXPECT_FALSE(TimerRunning()) << c.name;
      EXPECT_EQ(dlg_->m_nMinutes, 1) << c.name;
      // A cancelled second open returns what the dialog offers. That shows the minutes the window
      // kept after the failed open.
      offeredAgain = OpenCamera("1", false);
    });
    EXPECT_EQ(offeredAgain, "1") << c.name << ": the previous minutes are offered again";
    // An empty texts list means no box at all is expected.
    std::vector<Box> expected;
    for (const std::string& text : c.texts) {
      expected.push_back({text, "打开摄像机", 0x40, dlg_.get()});
    }
    EXPECT_EQ(Boxes(boxes), expected) << c.name;
  }
}

// Each known error code adds a second line after the common failure text. EIO, and an entry with
// no error, get only the common line.
TEST_F(RecorderTest, TheFailureBoxSaysWhyWhenTheCauseIsKnown) {
  const std::string failed = "打开摄像机失败!";
  struct Case {
    const char* name;
    media::DeviceEntry device;
    std::string text;
  };
  // This device opens but fails setting its format with EBUSY. The first case shows a cause found
  // after opening reads the same as one found at opening.
  auto held = fake::NewDevice(media::kPixYUYV, 640, 480);
  held->setFormatError = EBUSY;
  const Case cases[] = {
      {"held by another program", fake::Entry("相机", held), failed + "\n摄像机正被其他程序使用。"},
      {"busy at open", fake::Unopenable("相机", EBUSY), failed + "\n摄像机正被其他程序使用。"},
      {"no permission", fake::Unopenable("相机", EACCES), failed + "\n没有使用摄像机的权限。"},
      {"not permitted", fake::Unopenable("相机", EPERM), failed + "\n没有使用摄像机的权限。"},
      {"no format", fake::Unopenable("相机", media::kErrNoConvertibleFormat),
       failed + "\n摄像机没有可用的图像格式。"},
      {"an input/output error", fake::Unopenable("相机", EIO), failed},
      {"no cause", fake::Unopenable("相机"), failed},
  };
  for (const Case& c : cases) {
    List({c.device});
    dlg_ = std::make_unique<TestableMorvaneDlg>();
    MessageBoxRecorder boxes;
    Run([&] {
      OpenCamera("1");
      EXPECT_EQ(Buttons(), kNoCamera) << c.name;
    });
    EXPECT_EQ(Boxes(boxes), (std::vector<Box>{{c.text, "打开摄像机", 0x40, dlg_.get()}})) << c.name;
  }
}

TEST_F(RecorderTest, ACameraUnpluggedWhileTheDialogIsOpenIsNotReplacedByAnother) {
  auto other = fake::NewDevice(media::kPixBGR24, 640, 480);
  List({fake::Entry("前门", camera_), fake::Entry("后门", other)});
  MessageBoxRecorder boxes;
  Run([&] {
    // The dialog offers both; "前门" goes before OK is pressed.
    WhenReady([this] { return AfxGetRunningModal() != dlg_.get(); },
              [&] { List({fake::Entry("后门", other)}); });
    // Once the list shrinks, its first entry is 后门. If devicesOpened on it stays 0, the open did
    // not fall back to whatever now sits in that position.
    OpenCamera("1");
    EXPECT_EQ(Buttons(), kNoCamera);
    EXPECT_EQ(other->devicesOpened, 0) << "后门 took the place of 前门 in the list";
  });
  EXPECT_EQ(Boxes(boxes), (std::vector<Box>{{"打开摄像机失败!", "打开摄像机", 0x40, dlg_.get()}}));
}

TEST_F(RecorderTest, OpeningStartsTheTimerAndTakesTheMinutes) {
  MessageBoxRecorder boxes;
  std::string offeredNext;
  Run([&] {
    OpenCamera("5");
    EXPECT_EQ(Buttons(), kCameraOpen);
    // The open button had focus and is now disabled, so focus must land on start recording and not
    // on a neighbour.
    EXPECT_TRUE(HasFocus(IDC_START_RECORDING)) << "not on a neighbour of the disabled 打开相机";
    EXPECT_EQ(dlg_->m_nMinutes, 5);
    EXPECT_EQ(dlg_->m_nFrameRate, 25);
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_TRUE(TimerRunning());

    // Frames flow through the window's own timer.
    camera_->Push(PatternFrame(41));
    EXPECT_TRUE(SpinUntil([&] { return PreviewFrameNumber() == 41; }));
    EXPECT_GT(dlg_->m_nTimerMessages, 0);

    Click(IDC_CLOSE_CAMERA);
    // After closing, a reopen offers "5" again: closing the camera keeps the minutes.
    offeredNext = OpenCamera("5", false);
  });
  EXPECT_EQ(offeredNext, "5");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(RecorderTest, ClosingStopsTheTimerReleasesTheDeviceAndBlanksThePreview) {
  Run([&] {
    // Two rounds show a closed camera opens and closes again the same way. Using the round as the
    // frame number keeps round 0's frame from satisfying round 1.
    for (uint32_t round = 0; round < 2; ++round) {
      OpenCamera();
      camera_->Push(PatternFrame(round));
      ASSERT_TRUE(SpinUntil([&] { return PreviewFrameNumber() == round; })) << round;

      Click(IDC_CLOSE_CAMERA);
      EXPECT_EQ(Buttons(), kNoCamera) << round;
      EXPECT_TRUE(HasFocus(IDC_OPEN_CAMERA)) << round;
      EXPECT_FALSE(TimerRunning()) << round;
      EXPECT_FALSE(dlg_->m_pSource->m_bDeviceOpen) << round;
      EXPECT_FALSE(camera_->streaming) << round;
      // A grab of the preview that is all black shows the last frame was cleared, not left on
      // screen.
      EXPECT_TRUE(AllBlack(dlg_->m_preview.GetSafeHwnd()->grab().toImage())) << round;
    }
  });
}

TEST_F(RecorderTest, ClosingTheCameraWhileRecordingIsRefusedAndTheRecordingGoesOn) {
  MessageBoxRecorder boxes;
  Run([&] {
    OpenCamera("0");
    Click(IDC_START_RECORDING);
    ASSERT_TRUE(dlg_->m_bRecording);
    Click(IDC_CLOSE_CAMERA);
    EXPECT_TRUE(dlg_->m_bRecording);
    EXPECT_EQ(Buttons(), kRecording);
    EXPECT_TRUE(TimerRunning());
    // Snapshot taken after the refusal, so SpinUntil proves frames are still being written.
    const int written = dlg_->m_nFramesWritten;
    camera_->Push(PatternFrame(1));
    EXPECT_TRUE(SpinUntil([&] { return dlg_->m_nFramesWritten > written; }));
  });
  EXPECT_EQ(Boxes(boxes),
            (std::vector<Box>{{"正在录像中,请先停止录像!", "关闭摄像机", 0x40, dlg_.get()}}));
}

TEST_F(RecorderTest, ARecordingThatReachesItsLimitBehindTheRefusalBoxLeavesTheCameraOpen) {
  // While the box is up the timer goes on; here the recording's last frame
  // arrives then.
  MessageBoxRecorder boxes([&](const MessageBoxRequest&) {
    // The limit is set one frame past what is written, so the pushed frame ends the recording
    // while the box is still up.
    dlg_->m_nFrameLimit = dlg_->m_nFramesWritten + 1;
    camera_->Push(PatternFrame(7));
    SpinUntil([&] { return !dlg_->m_bRecording; });
  });
  Run([&] {
    OpenCamera("1");
    Click(IDC_START_RECORDING);
    // Escape asks to quit and is refused while recording. Since the recording ended behind the
    // box, the window stays open with the camera still running.
    SendKey(KeyTarget(dlg_->GetSafeHwnd()), Qt::Key_Escape);
    EXPECT_EQ(AfxGetRunningModal(), dlg_.get()) << "the window stays open";
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_EQ(Buttons(), kCameraOpen);
    EXPECT_TRUE(TimerRunning());
  });
  EXPECT_EQ(Boxes(boxes),
            (std::vector<Box>{{"正在录像中,请先停止录像!", "退出软件", 0x40, dlg_.get()}}));
  // The recording that ended at its limit was saved as one file.
  EXPECT_EQ(RecordingFiles().size(), 1u);
}

TEST_F(RecorderTest, ClosingTheWindowWithTheCameraOpenReleasesTheCamera) {
  const INT_PTR result = uitest::RunModal(*dlg_, [&] {
    OpenCamera();
    SendKey(KeyTarget(dlg_->GetSafeHwnd()), Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
  // A null m_pSource and no live devices show that closing the window released the camera.
  EXPECT_EQ(dlg_->m_pSource, nullptr);
  EXPECT_EQ(camera_->devicesAlive, 0);
}
