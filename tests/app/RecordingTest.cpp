// Recordings: their length in frames, the buttons, the indicator, and the
// file they leave behind.
#include "RecorderFixture.h"
#include "RecordingReadBack.h"

using namespace uitest;

// Each minute is 25 frames a second times 60 seconds: "100" gives 100 × 1500 = 150000, and "0"
// gives no limit.
TEST_F(RecorderTest, TheLengthInMinutesGivesTheFrameLimit) {
  struct Case {
    const char* minutes;
    int limit;
  };
  Run([&] {
    for (const Case c : {Case{"0", 0}, Case{"1", 1500}, Case{"100", 150000}}) {
      // The length is given as text, as the minutes field holds it; each case closes the camera
      // again before the next.
      OpenCamera(c.minutes);
      Click(IDC_START_RECORDING);
      EXPECT_TRUE(dlg_->m_bRecording) << c.minutes;
      EXPECT_EQ(dlg_->m_nFrameLimit, c.limit) << c.minutes;
      EXPECT_EQ(dlg_->m_nFramesWritten, 0) << c.minutes;
      Click(IDC_STOP_RECORDING);
      Click(IDC_CLOSE_CAMERA);
    }
  });
}

TEST_F(RecorderTest, StartAndStopWriteOnlyTheRecordingButtons) {
  MessageBoxRecorder boxes;
  Run([&] {
    OpenCamera();
    Click(IDC_START_RECORDING);
    EXPECT_EQ(Buttons(), kRecording);
    EXPECT_NE(dlg_->m_pRecording, nullptr);
    EXPECT_TRUE(HasFocus(IDC_STOP_RECORDING));
    Click(IDC_STOP_RECORDING);
    EXPECT_EQ(Buttons(), kCameraOpen);
    EXPECT_EQ(dlg_->m_pRecording, nullptr);
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_TRUE(HasFocus(IDC_START_RECORDING));
    // The timer keeps running after the stop, so the preview goes on.
    EXPECT_TRUE(TimerRunning());

    // Not reachable by the buttons: a stop without a recording.
    dlg_->OnStopRecording();
    // A stop without a recording leaves the buttons as they were.
    EXPECT_EQ(Buttons(), kCameraOpen);
  });
  EXPECT_TRUE(boxes.boxes.empty()) << "starting and stopping say nothing";
}

// The limit is checked per frame written: 1499 ticks keep it recording, and the 1500th stops it on
// that same tick.
TEST_F(RecorderTest, AOneMinuteRecordingStopsItselfAfterExactly1500Frames) {
  Run([&] {
    OpenCameraForTicks("1");
    Click(IDC_START_RECORDING);
    for (uint32_t n = 0; n < 1499; ++n) {
      Tick(n);
    }
    ASSERT_TRUE(dlg_->m_bRecording);
    // The counter runs from the camera's opening: 1499 ticks leave 1499 mod 25 = 24, and the next
    // tick wraps it to 0.
    ASSERT_EQ(dlg_->m_nTickInSecond, 24);

    Tick(1499);
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_EQ(dlg_->m_pRecording, nullptr);
    EXPECT_EQ(dlg_->m_nFramesWritten, 1500);
    EXPECT_EQ(Buttons(), kCameraOpen);
    EXPECT_EQ(PreviewFrameNumber(), 1499) << "the last frame is still shown";
    EXPECT_EQ(dlg_->m_nTickInSecond, 0) << "and the counter still advances";

    Tick(1500);  // goes to the preview only
    EXPECT_EQ(dlg_->m_nFramesWritten, 1500);
  });
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  const Recording recording = ReadBack(files[0]);
  EXPECT_EQ(recording.frames, 1500);
  EXPECT_EQ(recording.numbers, Numbers(0, 1499));
}

// A limit of 0 is no limit: 80 frames written and still recording.
TEST_F(RecorderTest, ARecordingOfZeroMinutesNeverStopsByItself) {
  Run([&] {
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    for (uint32_t n = 0; n < 80; ++n) {
      Tick(n);
    }
    EXPECT_TRUE(dlg_->m_bRecording);
    EXPECT_EQ(dlg_->m_nFramesWritten, 80);
  });
}

TEST_F(RecorderTest, TheIndicatorBlinksInThePreviewAndNeverReachesTheFile) {
  Run([&] {
    OpenCameraForTicks("0");
    // The groups of 25 count from the opening of the camera; start in
    // the hidden part of one.
    for (uint32_t n = 0; n < 20; ++n) {
      Tick(n);
    }
    Click(IDC_START_RECORDING);
    for (uint32_t n = 20; n < 70; ++n) {
      // Read before the tick: the ball shows on the frame of a tick whose counter is 0 to 7, and
      // after 20 ticks the counter is 20, in the hidden part.
      const bool lit = dlg_->m_nTickInSecond < 8;
      Tick(n);
      // The same threshold of 20 red pixels as ReadBack uses.
      ASSERT_EQ(IndicatorPixels(dlg_->m_pDisplayFrame->Image()) > 20, lit) << "frame " << n;
    }
    Click(IDC_STOP_RECORDING);
    // Without a recording the ball never shows.
    for (uint32_t n = 70; n < 80; ++n) {
      Tick(n);
      ASSERT_EQ(IndicatorPixels(dlg_->m_pDisplayFrame->Image()), 0) << "frame " << n;
    }
  });
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  const Recording recording = ReadBack(files[0]);
  // Only frames 20 to 69 reached the file, none of them with the ball.
  EXPECT_EQ(recording.numbers, Numbers(20, 69));
  EXPECT_EQ(recording.framesWithIndicator, 0);
}

TEST_F(RecorderTest, TheFileIsOneXvidStreamAt25FramesASecondWithEveryFrameWritten) {
  Run([&] {
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    for (uint32_t n = 100; n < 160; ++n) {
      Tick(n);
      if (n % 10 == 0) {
        dlg_->OnTimer(0);  // no new frame: frame n again, keeping the clock's pace
      }
    }
  });
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], folder_ / "AVI/2026_12_11/20261211093015.avi");

  // ffprobe's view of the file.
  const std::string command =
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_type,codec_tag_string,width,height,r_frame_rate,nb_read_frames "
      "-of default=nw=1 '" +
      files[0] + "' 2>&1";
  std::string probe;
  // If popen fails, probe stays empty and the comparison below fails.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
      probe += buffer;
    }
    pclose(pipe);
  }
  // 66 frames: 60 ticks plus 6 extra timer calls, at n = 100, 110, and so on up to 150.
  EXPECT_EQ(probe,
            "codec_type=video\ncodec_tag_string=XVID\nwidth=640\nheight=480\n"
            "r_frame_rate=25/1\nnb_read_frames=66\n");

  const Recording recording = ReadBack(files[0]);
  EXPECT_EQ(recording.frames, 66);
  // Built the way the ticks were: every multiple of 10 appears twice.
  std::vector<long long> expected;
  for (long long n = 100; n < 160; ++n) {
    expected.push_back(n);
    if (n % 10 == 0) {
      expected.push_back(n);
    }
  }
  EXPECT_EQ(recording.numbers, expected);
}
