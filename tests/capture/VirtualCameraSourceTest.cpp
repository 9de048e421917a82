// The whole capture path with the virtual camera: the capture source opens it
// at 640x480 through the real graph (YUYV device, converter, grabber), and the
// frames it hands out are whole, upright and in order.

#include <gtest/gtest.h>

#include <cstdlib>

#include "capture/CameraGraph.h"
#include "capture/CaptureSource.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/FrameCode.h"
#include "platform/media/virtual/VirtualCameraList.h"

namespace {

// Lists only the virtual cameras, so a camera attached to the machine running
// the tests changes nothing.
class VirtualCameraSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MORVANE_VIRTUAL_CAMERAS", "1", 1);
    media::SetDeviceLister([] { return media::ListVirtualCameras(); });
  }
  void TearDown() override {
    media::SetDeviceLister({});
    unsetenv("MORVANE_VIRTUAL_CAMERAS");
  }
};

TEST_F(VirtualCameraSourceTest, FiftyFramesAreWholeUprightAndInOrder) {
  CCaptureSource source;
  ASSERT_EQ(source.ListDevices(), std::vector<std::string>{"Morvane Virtual Camera"});
  ASSERT_TRUE(source.OpenDevice(0));

  long long last = -1;
  int frames = 0;
  // A grab waits for the camera's next frame, boundedly; allow a few empty
  // ones while the stream starts.
  for (int tries = 0; frames < 50 && tries < 500; ++tries) {
    cv::Mat* image = source.m_pCamera->GrabFrame();
    if (!image) continue;
    const long long number = media::ReadFrameCode(*image);
    if (number == last) continue;  // no newer sample in this grab
    ASSERT_EQ(image->cols, 640);
    ASSERT_EQ(image->rows, 480);
    ASSERT_EQ(image->type(), CV_8UC3);
    // The camera's picture has a white band on top and a black one at the
    // bottom: a frame left bottom-up would show them the other way round.
    const cv::Vec3b top = image->at<cv::Vec3b>(5, 320);
    const cv::Vec3b bottom = image->at<cv::Vec3b>(474, 320);
    EXPECT_GT(top[0] + top[1] + top[2], 3 * 200) << "frame " << number;
    EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 3 * 50) << "frame " << number;
    ASSERT_GE(number, 0) << "no readable frame number after frame " << last;
    EXPECT_GT(number, last);
    last = number;
    ++frames;
  }
  EXPECT_EQ(frames, 50);

  source.m_pCamera->Close();
  source.m_bDeviceOpen = false;
}

// The 4:2:0 formats reach the grabber through the converter, upright.
TEST_F(VirtualCameraSourceTest, Yuv420CamerasGiveUprightNumberedFrames) {
  setenv("MORVANE_VIRTUAL_CAMERAS", "Pi:NV12;Tab:YU12", 1);
  for (int device : {0, 1}) {
    SCOPED_TRACE(device);
    CCaptureSource source;
    ASSERT_EQ(source.ListDevices().size(), 2u);
    ASSERT_TRUE(source.OpenDevice(device));
    cv::Mat* image = nullptr;
    for (int tries = 0; tries < 100 && !source.m_pCamera->LastGrabWasNew(); ++tries)
      image = source.m_pCamera->GrabFrame();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), cv::Size(640, 480));
    EXPECT_GE(media::ReadFrameCode(*image), 0);
    const cv::Vec3b top = image->at<cv::Vec3b>(5, 320);
    EXPECT_GT(top[0] + top[1] + top[2], 3 * 200) << "the white band is on top";
  }
}

// A camera that cannot give 640x480 opens in its own size; one that another
// program holds does not open, and says so.
TEST_F(VirtualCameraSourceTest, AnHdCameraOpensInItsSizeAndAHeldOneSaysItIsBusy) {
  setenv("MORVANE_VIRTUAL_CAMERAS", "HD:MJPG:1280x720@30;Held:::busy", 1);
  CCaptureSource source;
  ASSERT_EQ(source.ListDevices(), (std::vector<std::string>{"HD", "Held"}));
  ASSERT_TRUE(source.OpenDevice(0));
  cv::Mat* image = nullptr;
  for (int tries = 0; tries < 100 && !source.m_pCamera->LastGrabWasNew(); ++tries)
    image = source.m_pCamera->GrabFrame();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), cv::Size(1280, 720));
  EXPECT_GE(media::ReadFrameCode(*image), 0);
  source.m_pCamera->Close();
  source.m_bDeviceOpen = false;

  EXPECT_FALSE(source.OpenDevice(1));
  EXPECT_EQ(source.LastOpenFault(), CameraFault::Busy);
}

}  // namespace
