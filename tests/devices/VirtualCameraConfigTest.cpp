// Reading MORVANE_VIRTUAL_CAMERAS.

#include <gtest/gtest.h>

#include "platform/media/virtual/VirtualCameraConfig.h"

namespace {

using namespace media;

// One camera as the parse should give it; the rate is compared with the parsed camera's Fps(), not
// its numerator and denominator, so an expected 25 matches whatever fraction the parser stores.
struct Expected {
  std::string name;
  uint32_t fourcc;
  int width, height;
  double fps;
};

// The count is asserted first so the loop never indexes past either vector; cameras are compared
// by position, so the order of entries in the value must be kept.
void ExpectCameras(const char* value, const std::vector<Expected>& expected) {
  SCOPED_TRACE(std::string("value \"") + value + "\"");
  const auto cameras = ParseVirtualCameras(value);
  ASSERT_EQ(cameras.size(), expected.size());
  for (size_t i = 0; i < cameras.size(); ++i) {
    EXPECT_EQ(cameras[i].name, expected[i].name);
    EXPECT_EQ(cameras[i].fourcc, expected[i].fourcc);
    EXPECT_EQ(cameras[i].width, expected[i].width);
    EXPECT_EQ(cameras[i].height, expected[i].height);
    EXPECT_EQ(cameras[i].Fps(), expected[i].fps);
  }
}

// What a bare count, or an entry leaving every field after the name empty, yields: YUYV at 640x480
// and 25 fps.
const Expected kDefault{"Morvane Virtual Camera", kPixYUYV, 640, 480, 25};

// None of these yields a camera: empty or blank text, zero written either way, the counts 9 and
// 100 (while "8" below is accepted), and separators with nothing between them.
TEST(VirtualCameraConfig, OffUnlessAsked) {
  for (const char* value : {"", "0", "  ", "00", "9", "100", ";", " ; ;"}) ExpectCameras(value, {});
}

TEST(VirtualCameraConfig, ACountGivesDefaultCameras) {
  ExpectCameras("1", {kDefault});
  // Spaces around a count are ignored; the first default camera keeps the plain name and the
  // second gets " 2" appended.
  ExpectCameras(" 2 ", {kDefault, {"Morvane Virtual Camera 2", kPixYUYV, 640, 480, 25}});
  EXPECT_EQ(ParseVirtualCameras("8").size(), 8u);
}

// An entry is name:fourcc:WxH@fps, entries split by ';'. Any part after the name may be dropped or
// left empty and then takes the default; fourccs match in lower case too ("bgr3", "yu12"), spaces
// around separators and a trailing ';' are ignored, and a non-ASCII name comes through unchanged.
TEST(VirtualCameraConfig, ListsGiveEachCameraItsOwnFormat) {
  ExpectCameras("Front:YUYV:640x480@25;Back:MJPG:320x240@15",
                {{"Front", kPixYUYV, 640, 480, 25}, {"Back", kPixMJPG, 320, 240, 15}});
  ExpectCameras("Side", {{"Side", kPixYUYV, 640, 480, 25}});
  ExpectCameras("Top:bgr3", {{"Top", kPixBGR24, 640, 480, 25}});
  ExpectCameras("Pi:NV12:1280x720;Tab:yu12",
                {{"Pi", kPixNV12, 1280, 720, 25}, {"Tab", kPixYU12, 640, 480, 25}});
  ExpectCameras("A::320x240", {{"A", kPixYUYV, 320, 240, 25}});
  ExpectCameras("A::@10", {{"A", kPixYUYV, 640, 480, 10}});
  // An empty name falls back to the default camera name.
  ExpectCameras(":MJPG", {{"Morvane Virtual Camera", kPixMJPG, 640, 480, 25}});
  ExpectCameras(" 前门 : MJPG : 176x144 @ 5 ;", {{"前门", kPixMJPG, 176, 144, 5}});
}

// Each bad entry is followed by ";Good", so every case shows the bad entry alone is dropped and
// parsing goes on after it. Refused here: an odd width for YUYV or odd height for NV12, a width of
// 32, rates of 0, 0.5 or 121, a rate with four decimals, an unknown fourcc, a missing height,
// "gone" or "stall" without a valid value, and "busy" given a value.
TEST(VirtualCameraConfig, EntriesThatDoNotParseAreLeftOut) {
  const char* bad[] = {"A:YUYV:640x480@7.5555",
                       "A:YUYV:640x480@0.5",
                       "A::@25:gone",
                       "A::@25:stall=x",
                       "A::@25:busy=1",
                       "A:NV12:640x481",
                       "A::@25:gone=-1",
                       "A:H264",
                       "A:YUYV:640",
                       "A:YUYV:641x480",
                       "A:YUYV:32x480",
                       "A:YUYV:640x480@0",
                       "A:YUYV:640x480@",
                       "A:YUYV:axb",
                       "A:YUYV:640x480@25:x",
                       "A:YUYV:640x480@121"};
  for (const char* entry : bad) {
    const std::string value = std::string(entry) + ";Good";
    ExpectCameras(value.c_str(), {{"Good", kPixYUYV, 640, 480, 25}});
  }
}

// A decimal rate becomes a reduced fraction over a power of ten: 7.5 is 75/10, reduced to 15/2;
// 29.97 is 2997/100 already in lowest terms; 15.0 is 150/10, reduced to 15/1.
TEST(VirtualCameraConfig, RatesMayHaveDecimals) {
  const auto cameras = ParseVirtualCameras("Slow::@7.5;Odd::@29.97;Whole::@15.0");
  ASSERT_EQ(cameras.size(), 3u);
  EXPECT_EQ(cameras[0].fpsNumerator, 15u);
  EXPECT_EQ(cameras[0].fpsDenominator, 2u);
  EXPECT_EQ(cameras[1].fpsNumerator, 2997u);
  EXPECT_EQ(cameras[1].fpsDenominator, 100u);
  EXPECT_EQ(cameras[2].fpsNumerator, 15u);
  EXPECT_EQ(cameras[2].fpsDenominator, 1u);
}

// Fault options form a fifth ':' part after the rate, comma-separated, with a space allowed after
// a comma. "busy" alone sets the flag; options left out stay -1 for the frame counts and false for
// busy, whatever the other cameras in the value set.
TEST(VirtualCameraConfig, FaultOptionsFollowTheGeometry) {
  const auto cameras = ParseVirtualCameras(
      "Held:MJPG:1280x720@30:busy;Unplugged:::gone=250,back=2000;Stalling::@15:stall=50, "
      "stallms=3000;Short:::stall=10,stallms=200");
  ASSERT_EQ(cameras.size(), 4u);
  EXPECT_TRUE(cameras[0].busy);
  EXPECT_EQ(cameras[0].width, 1280);
  EXPECT_EQ(cameras[0].goneAfterFrames, -1);
  EXPECT_FALSE(cameras[1].busy);
  EXPECT_EQ(cameras[1].goneAfterFrames, 250);
  EXPECT_EQ(cameras[1].backAfterMs, 2000);
  EXPECT_EQ(cameras[1].stallAfterFrames, -1);
  EXPECT_EQ(cameras[2].stallAfterFrames, 50);
  EXPECT_EQ(cameras[2].stallMs, 3000);
  EXPECT_EQ(cameras[2].Fps(), 15);
  EXPECT_EQ(cameras[3].stallMs, 200);
}

}  // namespace
