// The frame pump: what one tick moves from the camera to the preview, what
// it leaves alone, and the counter that makes the indicator blink.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "RecorderFixture.h"

using namespace uitest;

TEST_F(RecorderTest, EachTickShowsItsFrameAndTheCounterRunsThroughASecond) {
  Run([&] {
    OpenCameraForTicks();
    EXPECT_EQ(dlg_->m_nTickInSecond, 0);
    for (uint32_t n = 0; n < 60; ++n) {
      Tick(n);
      // After tick n the counter holds (n + 1) % 25, so tick 24 wraps it to 0 and tick 59 leaves
      // it at 10.
      ASSERT_EQ(dlg_->m_nTickInSecond, int((n + 1) % 25)) << n;
      if (n % 7 == 0) {
        // Only ticks 0, 7, 14 and so on up to 56 are read back from the preview.
        EXPECT_EQ(PreviewFrameNumber(), n);
      }
    }
  });
}

TEST_F(RecorderTest, TicksOfAnotherTimerChangeNothing) {
  Run([&] {
    OpenCameraForTicks("0");
    Tick(0);
    Click(IDC_START_RECORDING);
    Tick(1);
    ASSERT_EQ(dlg_->m_nFramesWritten, 1);

    // Ids other than 0 must leave the pump alone, so a frame pushed between pump ticks stays
    // queued until the next OnTimer(0).
    camera_->Push(PatternFrame(2));
    dlg_->OnTimer(1);  // another timer: the frame waits for the pump
    EXPECT_EQ(dlg_->m_nFramesWritten, 1);
    // Ticks 0 and 1 set the counter to 2, and the timer 1 call adds nothing to it.
    EXPECT_EQ(dlg_->m_nTickInSecond, 2);
    EXPECT_EQ(PreviewFrameNumber(), 1);
    dlg_->OnTimer(0);  // takes frame 2
    EXPECT_EQ(dlg_->m_nFramesWritten, 2);
    EXPECT_EQ(PreviewFrameNumber(), 2);
  });
}

TEST_F(RecorderTest, ATickWithoutANewFrameRepeatsTheLastOneOnlyWhileRecording) {
  Run([&] {
    OpenCameraForTicks("0");
    dlg_->OnTimer(0);  // before the camera's first frame: nothing at all
    Tick(0);
    dlg_->OnTimer(0);  // no recording: nothing changes
    EXPECT_EQ(dlg_->m_nTickInSecond, 1);

    Click(IDC_START_RECORDING);
    dlg_->OnTimer(0);  // the camera is slow: frame 0 again, counted
    EXPECT_EQ(dlg_->m_nFramesWritten, 1);
    Tick(1);
    dlg_->OnTimer(0);
    dlg_->OnTimer(0);
    // Four writes: frame 0 repeated, then frame 1, then frame 1 repeated twice.
    EXPECT_EQ(dlg_->m_nFramesWritten, 4);
    EXPECT_EQ(dlg_->m_nTickInSecond, 2) << "the blink follows the camera's frames";
    EXPECT_EQ(PreviewFrameNumber(), 1) << "the preview shows what the camera gave";
  });
}

TEST_F(RecorderTest, TheDisplayedFrameIsTheCamerasOwnPixels) {
  Run([&] {
    OpenCameraForTicks();
    Tick(0);
    cv::Mat* cameraImage =
        dlg_->m_pSource->m_pCamera->GrabFrame();  // no newer sample: the same image
    ASSERT_NE(cameraImage, nullptr);
    // Equal data pointers show that the display frame and the camera's image refer to the same
    // memory.
    EXPECT_EQ(dlg_->m_pDisplayFrame->Image().data, cameraImage->data)
        << "no copy for a 640x480 frame";
  });
}

TEST_F(RecorderTest, FramesOfAnotherSizeAreScaledIntoOneImageOfTheWindow) {
  cv::Mat small(240, 320, CV_8UC3);
  media::DrawTestPattern(small, 77);

  // A 320x240 input comes back scaled to 640x480, in a buffer the dialog holds.
  cv::Mat& first = dlg_->FullSizeFrame(small);
  ASSERT_EQ(first.size(), cv::Size(640, 480));
  EXPECT_EQ(media::ReadFrameCode(first), 77);
  const uchar* pixels = first.data;
  media::DrawTestPattern(small, 78);
  cv::Mat& second = dlg_->FullSizeFrame(small);
  // The second call reuses and overwrites the image the first call returned, so a caller still
  // holding that reference sees the new frame.
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(second.data, pixels) << "the scaled image is made once";
  EXPECT_EQ(media::ReadFrameCode(second), 78);

  cv::Mat full(480, 640, CV_8UC3);
  // A frame that is already 640x480 is returned as the same object, with no copy.
  EXPECT_EQ(&dlg_->FullSizeFrame(full), &full);
}

TEST_F(RecorderTest, AnHdCameraWithout640x480OpensAndItsFramesAreScaled) {
  // MJPG at 1280x720 only: the device keeps its size when asked for 640x480.
  camera_ = fake::NewDevice(media::kPixMJPG, 1280, 720);
  camera_->refuseSizes = true;
  List({fake::Entry("HD 相机", camera_)});
  dlg_ = std::make_unique<TestableMorvaneDlg>();
  MessageBoxRecorder boxes;
  Run([&] {
    OpenCameraForTicks("0");
    EXPECT_EQ(Buttons(), kCameraOpen);
    Click(IDC_START_RECORDING);
    for (uint32_t n = 0; n < 5; ++n) {
      // Each tick gets a fresh 1280x720 picture encoded as JPEG, the form an MJPG device delivers.
      cv::Mat picture(720, 1280, CV_8UC3);
      media::DrawTestPattern(picture, 300 + n);
      std::vector<uint8_t> jpeg;
      cv::imencode(".jpg", picture, jpeg);
      camera_->Push(jpeg);
      dlg_->OnTimer(0);
      EXPECT_EQ(dlg_->m_pDisplayFrame->Image().size(), cv::Size(640, 480));
      EXPECT_EQ(PreviewFrameNumber(), 300 + n);
    }
  });
  EXPECT_TRUE(boxes.boxes.empty());
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  // The file is read back with the FFmpeg backend, and each frame must be 640x480 and carry its
  // number, 300 to 304, each once and in order.
  cv::VideoCapture reader(files[0], cv::CAP_FFMPEG);
  cv::Mat frame;
  std::vector<long long> numbers;
  while (reader.read(frame)) {
    EXPECT_EQ(frame.size(), cv::Size(640, 480));
    numbers.push_back(media::ReadFrameCode(frame));
  }
  EXPECT_EQ(numbers, (std::vector<long long>{300, 301, 302, 303, 304}));
}
