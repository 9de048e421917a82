// Fetching frames: the image is made once and reused, a grab without a new
// sample gives the previous image as it was, and a device that stops or
// goes away never holds a grab up.

#include <gtest/gtest.h>

#include "capture/CameraFixture.h"
#include "capture/FakeSourceFilter.h"

namespace {

TEST_F(CameraTest, LaterGrabsReuseTheImageWithTheNewPicture) {
  auto device = OpenOne(fake::NewDevice(media::kPixBGR24, 640, 480));
  // Before any Push no image exists yet, so the grab gives nullptr instead of an empty Mat.
  EXPECT_EQ(camera_.GrabFrame(), nullptr) << "no sample yet";
  device->Push(fake::BgrFrame(640, 480, 1));
  cv::Mat* first = camera_.GrabFrame();
  ASSERT_NE(first, nullptr);
  device->Push(fake::BgrFrame(640, 480, 2));
  cv::Mat* second = camera_.GrabFrame();
  // The same cv::Mat pointer comes back; only its pixels change between grabs.
  EXPECT_EQ(second, first);
  // Pixel (0,0) now carries the second frame's value 2, not the first frame's 1.
  EXPECT_EQ(At(*second, 0, 0), cv::Vec3b(0, 2, 255));
}

// The wait is bounded, so this also covers a camera that stops delivering.
TEST_F(CameraTest, GrabWithoutANewSampleGivesThePreviousImageUnflipped) {
  auto device = OpenOne(fake::NewDevice(media::kPixBGR24, 640, 480));
  device->Push(fake::BgrFrame(640, 480, 3));
  cv::Mat* image = camera_.GrabFrame();
  ASSERT_NE(image, nullptr);
  // clone makes a deep copy, so the later comparison is not against the same buffer.
  const cv::Mat before = image->clone();
  EXPECT_EQ(camera_.GrabFrame(), image);
  // A NORM_INF of 0 means no pixel differs at all; flipping the image a second time would change
  // it.
  EXPECT_EQ(cv::norm(*image, before, cv::NORM_INF), 0.0) << "not copied or flipped again";
}

TEST_F(CameraTest, UnplugMidStreamKeepsThePreviousImageAndClosesNormally) {
  auto device = OpenOne(fake::NewDevice(media::kPixYUYV, 640, 480));
  device->Push(fake::YuyvFrame(640, 480, 235, 16));
  cv::Mat* image = camera_.GrabFrame();
  ASSERT_NE(image, nullptr);
  const cv::Mat before = image->clone();
  // After the unplug, each of three grabs returns the same unchanged image, and Close still brings
  // the live count to 0.
  device->Unplug();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(camera_.GrabFrame(), image);
    EXPECT_EQ(cv::norm(*image, before, cv::NORM_INF), 0.0);
  }
  camera_.Close();
  EXPECT_EQ(device->devicesAlive, 0);
}

TEST_F(CameraTest, SampleOfAnotherSizeIsNeverReadAsAPicture) {
  // The scripted type is RGB24 at 8x4 and 24 bits: 24 bytes a row, already a multiple of 4, so 96
  // bytes in all. That makes the 50-byte sample short and the 4,096-byte one oversized. There is
  // no crossbar.
  fake::ScopedFakeSource source(
      {fake::VideoType(MEDIASUBTYPE_RGB24, FORMAT_VideoInfo, 8, 4, 24), {}, {}, true});
  // Open needs an entry at index 0; the filter class registered above takes the device filter's
  // place.
  List({fake::Entry("cam", fake::NewDevice(media::kPixYUYV, 8, 4))});
  ASSERT_TRUE(camera_.Open(0, 8, 4));
  ASSERT_NE(source.log->last, nullptr);

  source.log->last->Push(std::vector<uint8_t>(50, 9));
  EXPECT_EQ(camera_.GrabFrame(), nullptr) << "a short sample makes no image";

  std::vector<uint8_t> picture(96);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i);
  source.log->last->Push(picture);
  cv::Mat* image = camera_.GrabFrame();
  ASSERT_NE(image, nullptr);
  // The 96 bytes are four 24-byte rows stored bottom-up. The last row starts at byte 72, whose
  // value is 72, and after flipping it becomes the top row's first byte.
  EXPECT_EQ(image->data[0], 72) << "the last sample row, now on top";
  const cv::Mat before = image->clone();

  source.log->last->Push(std::vector<uint8_t>(4096, 9));
  EXPECT_EQ(camera_.GrabFrame(), image) << "an oversized sample leaves the previous image";
  EXPECT_EQ(cv::norm(*image, before, cv::NORM_INF), 0.0);
}

TEST_F(CameraTest, CloseIsAllowedInEveryStateAndReleasesTheDevice) {
  // Closing a camera that was never opened, twice over, must do nothing harmful.
  camera_.Close();
  camera_.Close();
  EXPECT_EQ(camera_.GrabFrame(), nullptr);

  auto device = OpenOne(fake::NewDevice(media::kPixBGR24, 640, 480));
  device->Push(fake::BgrFrame(640, 480, 1));
  ASSERT_NE(camera_.GrabFrame(), nullptr);
  camera_.Close();
  EXPECT_EQ(device->devicesAlive, 0) << "every reference to the graph was released";
  EXPECT_FALSE(device->streaming);
  EXPECT_EQ(camera_.GrabFrame(), nullptr);
  camera_.Close();

  // The same camera opens the device again and frames flow.
  ASSERT_TRUE(camera_.Open(0, 640, 480));
  // The reopened graph delivers again, which shows Close left the camera reusable.
  device->Push(fake::BgrFrame(640, 480, 5));
  cv::Mat* image = camera_.GrabFrame();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(At(*image, 0, 0), cv::Vec3b(0, 5, 255));
}

TEST(CameraLifetimeTest, DestructionClosesARunningCamera) {
  auto device = fake::NewDevice(media::kPixYUYV, 640, 480);
  fake::ScopedDevices list({fake::Entry("cam", device)});
  {
    // Scoped to the block, so its destructor runs before the check after it.
    CCameraGraph camera;
    ASSERT_TRUE(camera.Open(0, 640, 480));
    device->Push(fake::YuyvFrame(640, 480, 100, 100));
    ASSERT_NE(camera.GrabFrame(), nullptr);
    EXPECT_TRUE(device->streaming);
  }
  // Only the destructor ran between streaming and this check, yet every device reference is gone.
  EXPECT_EQ(device->devicesAlive, 0);
}

}  // namespace
