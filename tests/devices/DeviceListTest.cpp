// The device list: V4L2 capture nodes in node order, then the virtual
// cameras; a test lister in their place.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FakeV4l2.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/v4l2/V4l2DeviceList.h"

namespace {

using namespace media;

// Only names made of "video" followed by digits alone are kept, and they are sorted by number
// rather than by text: video0, video2, video10. videoX, video, video1a, vbi0 and media0 are
// dropped.
TEST(DeviceList, VideoNodesInNumericOrder) {
  // The process id in the name keeps concurrent test runs from sharing the directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("morvane-dev-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const char* name :
       {"video10", "video2", "video0", "videoX", "vbi0", "video", "video1a", "media0"})
    std::ofstream(dir / name).put('x');
  const auto paths = VideoNodePaths(dir.string());
  // Removed before the expectations, so a failing check does not leave the directory behind.
  std::filesystem::remove_all(dir);
  const std::vector<std::string> expected = {(dir / "video0").string(), (dir / "video2").string(),
                                             (dir / "video10").string()};
  EXPECT_EQ(paths, expected);
  // A missing directory yields an empty list, not an error.
  EXPECT_TRUE(VideoNodePaths("/no/such/dir").empty());
}

TEST(DeviceList, ListsCaptureNodesByCardName) {
  auto fakeDevice = std::make_shared<fake::Device>();
  fake::Node camera;
  camera.card = "USB Camera";
  camera.busInfo = "usb-0000:00:14.0-1.2";
  camera.formats = {kPixYUYV};
  camera.sizes = {{640, 480}};
  camera.fourcc = kPixYUYV;
  camera.width = 640;
  camera.height = 480;
  fake::Node metadata = camera;
  // The metadata node offers only META_CAPTURE, so it is left out of the list.
  metadata.deviceCaps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
  fake::Node unnamed = camera;
  // An empty card name falls back to the node path, as the second listed entry shows.
  unnamed.card = "";
  fake::Node longName = camera;
  longName.card = std::string(32, 'L');  // fills the field, no NUL
  fakeDevice->AddNode("/dev/video0", camera);
  fakeDevice->AddNode("/dev/video1", metadata);
  fakeDevice->AddNode("/dev/video2", unnamed);
  fakeDevice->AddNode("/dev/video3", longName);

  // /dev/video4 is passed but was never added to the fake, so it is skipped; three of the five
  // paths are listed.
  const auto devices = ListV4l2Devices(
      fakeDevice, {"/dev/video0", "/dev/video1", "/dev/video2", "/dev/video3", "/dev/video4"});
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].name, "USB Camera");
  EXPECT_EQ(devices[1].name, "/dev/video2");
  // The 32-byte card field without a NUL still comes back as exactly 32 characters.
  EXPECT_EQ(devices[2].name, std::string(32, 'L'));
  // Where each is: its node, and the bus its driver names.
  EXPECT_EQ(devices[0].node, "/dev/video0");
  EXPECT_EQ(devices[0].busInfo, "usb-0000:00:14.0-1.2");
  EXPECT_EQ(devices[1].node, "/dev/video2");
  EXPECT_EQ(fakeDevice->OpenCount(), 0) << "listing leaves nodes open";

  int err = 0;
  // Opening happens later, through the entry's own open; err receives the error code when it
  // fails.
  auto device = devices[0].open(err);
  ASSERT_TRUE(device);
  VideoFormat format;
  EXPECT_EQ(device->GetFormat(format), 0);
  EXPECT_EQ(format.width, 640);
}

// Nodes the user may not open are told apart by what sysfs and udev say.
TEST(DeviceList, NodesWeMayNotOpenAreListedWhenTheSystemShowsACamera) {
  const auto root =
      std::filesystem::temp_directory_path() / ("morvane-sys-" + std::to_string(getpid()));
  const auto sysfs = root / "sys";
  const auto udev = root / "udev";
  std::filesystem::create_directories(udev);
  // Writes name, index and dev files the way sysfs lays out class/video4linux/<node>. Optionally
  // it also writes a udev data file named c<dev> that carries ID_V4L_CAPABILITIES.
  auto describe = [&](const char* node, const char* name, const char* index, const char* dev,
                      const char* udevCapabilities) {
    const auto dir = sysfs / "class" / "video4linux" / node;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "name") << name << "\n";
    std::ofstream(dir / "index") << index << "\n";
    std::ofstream(dir / "dev") << dev << "\n";
    if (udevCapabilities)
      std::ofstream(udev / (std::string("c") + dev))
          << "I:123\nE:ID_V4L_CAPABILITIES=" << udevCapabilities << "\nE:ID_V4L_VERSION=2\n";
  };
  struct Case {
    const char* node;
    const char* sysfsName;  // null: no sysfs entry
    const char* index;
    const char* udevCapabilities;  // null: udev recorded nothing
    bool listed;
  };
  // In these cases, index 0 with no udev record is listed, while the same card's index 1 is not.
  // No sysfs entry means not listed. A udev ":capture:" lists index 1, and a udev ":" without
  // capture drops an index 0 node.
  const Case cases[] = {
      {"video0", "HD Webcam: HD Webcam", "0", nullptr, true},
      {"video1", "HD Webcam: HD Webcam", "1", nullptr, false},  // its metadata node
      {"video2", nullptr, "0", nullptr, false},                 // nothing says what it is
      {"video3", "Capture Card", "1", ":capture:", true},       // udev probed it
      {"video4", "Metadata", "0", ":", false},
  };
  auto ops = std::make_shared<fake::Device>();
  std::vector<std::string> paths;
  int minor = 0;
  for (const Case& c : cases) {
    fake::Node node;
    // Every node refuses to open with EACCES, so only the sysfs and udev files decide what is
    // listed.
    node.openError = EACCES;
    const std::string path = std::string("/dev/") + c.node;
    ops->AddNode(path, node);
    paths.push_back(path);
    // Devices take numbers 81:0 to 81:4 in case order; video2 consumes one even though it gets no
    // sysfs entry.
    const std::string dev = "81:" + std::to_string(minor++);
    if (c.sysfsName) describe(c.node, c.sysfsName, c.index, dev.c_str(), c.udevCapabilities);
  }
  // video0 sits on port 1.2 of the controller at PCI 0000:00:14.0; video3
  // on no USB bus.
  const auto usbInterface = sysfs / "devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0";
  std::filesystem::create_directories(usbInterface);
  // The device link leads from the node to a USB interface under the PCI controller, and the
  // busInfo checked below is built from that path.
  std::filesystem::create_directory_symlink(usbInterface,
                                            sysfs / "class/video4linux/video0/device");
  const auto pciCard = sysfs / "devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
  std::filesystem::create_directories(pciCard);
  // video3 links to a PCI card with no USB in its path, so its busInfo stays empty.
  std::filesystem::create_directory_symlink(pciCard, sysfs / "class/video4linux/video3/device");
  const auto devices = ListV4l2Devices(ops, paths, {sysfs.string(), udev.string()});
  std::filesystem::remove_all(root);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].busInfo, "usb-0000:00:14.0-1.2");
  EXPECT_EQ(devices[1].busInfo, "");
  EXPECT_EQ(devices[1].node, "/dev/video3");

  std::vector<std::string> names;
  for (const auto& d : devices) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"HD Webcam: HD Webcam", "Capture Card"}));
  ASSERT_FALSE(devices.empty());
  int err = 0;
  // The listed node still cannot be opened, and err reports EACCES.
  EXPECT_FALSE(devices[0].open(err));
  EXPECT_EQ(err, EACCES) << "opening it says why";
}

TEST(DeviceList, UsbPortNamesFromBusInfo) {
  struct Case {
    const char* busInfo;
    const char* port;
  };
  // Per these cases, the port is the dotted run of numbers after the last dash. It is empty when
  // that run is missing, has an empty part, or carries a colon, and when the bus is not USB.
  const Case cases[] = {
      {"usb-0000:00:14.0-1.2", "USB 1.2"},
      {"usb-0000:00:14.0-3", "USB 3"},
      {"usb-xhci-hcd.0.auto-1.4.2", "USB 1.4.2"},  // a bus name with dashes
      {"usb-0000:00:14.0-", ""},
      {"usb-0000:00:14.0-1..2", ""},
      {"usb-0000:00:14.0-1.2:1.0", ""},
      {"PCI:0000:03:00.0", ""},
      {"platform:vivid-000", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UsbPortName(c.busInfo), c.port) << c.busInfo;
}

class DeviceListDefault : public ::testing::Test {
 protected:
  // Clears both the variable and the lister, so later tests get the default list.
  void TearDown() override {
    unsetenv("MORVANE_VIRTUAL_CAMERAS");
    SetDeviceLister(nullptr);
  }
};

TEST_F(DeviceListDefault, VirtualCamerasFollowTheRealDevices) {
  // The real count is taken first, because the devices attached to the test machine vary.
  unsetenv("MORVANE_VIRTUAL_CAMERAS");
  const size_t real = ListCaptureDevices().size();
  // Entries are separated by ';' and their fields by ':'; Front asks for 320x240, and the width
  // read back below shows the size was applied.
  setenv("MORVANE_VIRTUAL_CAMERAS", "Front:YUYV:320x240@25;Back:MJPG", 1);
  const auto devices = ListCaptureDevices();
  ASSERT_EQ(devices.size(), real + 2);
  EXPECT_EQ(devices[real].name, "Front");
  EXPECT_EQ(devices[real + 1].name, "Back");
  int err = 0;
  auto camera = devices[real].open(err);
  ASSERT_TRUE(camera);
  VideoFormat format;
  ASSERT_EQ(camera->GetFormat(format), 0);
  EXPECT_EQ(format.width, 320);
}

// The names are made where the list is made, so every caller sees them.
TEST_F(DeviceListDefault, VirtualCamerasOfOneNameAreNumberedInListOrder) {
  unsetenv("MORVANE_VIRTUAL_CAMERAS");
  const size_t real = ListCaptureDevices().size();
  // A name used twice gets " (1)" and " (2)" in list order, while the unique Door is left as it
  // is.
  setenv("MORVANE_VIRTUAL_CAMERAS", "Lab;Door;Lab", 1);
  const auto devices = ListCaptureDevices();
  ASSERT_EQ(devices.size(), real + 3);
  EXPECT_EQ(devices[real].name, "Lab (1)");
  EXPECT_EQ(devices[real + 1].name, "Door");
  EXPECT_EQ(devices[real + 2].name, "Lab (2)");
}

TEST_F(DeviceListDefault, ATestListerReplacesTheDefaultUntilCleared) {
  setenv("MORVANE_VIRTUAL_CAMERAS", "1", 1);
  // This count includes whatever virtual cameras the value "1" produces, so it is compared again
  // after the lister is cleared.
  const size_t normal = ListCaptureDevices().size();
  int calls = 0;
  SetDeviceLister([&] {
    ++calls;
    DeviceEntry entry;
    entry.name = "Stand-in";
    entry.nameReadable = false;
    return std::vector<DeviceEntry>{entry};
  });
  const auto devices = ListCaptureDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "Stand-in");
  EXPECT_FALSE(devices[0].nameReadable);
  ListCaptureDevices();
  // Two list calls make two lister calls, so the result is never cached.
  EXPECT_EQ(calls, 2) << "the list is taken afresh at every call";
  SetDeviceLister(nullptr);
  // Passing nullptr restores the default list and its earlier count.
  EXPECT_EQ(ListCaptureDevices().size(), normal);
}

}  // namespace
