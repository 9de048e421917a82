// The names the video source dialog offers for the cameras attached: a
// name two cameras share gets where each is plugged in, so two cameras of
// one model can be told apart; the name chosen opens that camera.
#include <gtest/gtest.h>
#include <QComboBox>

#include "RecorderFixture.h"

namespace {

using Names = std::vector<std::string>;

// A camera as the V4L2 layer lists it: its card name, node and bus.
media::DeviceEntry Camera(const std::string& name, const std::string& node,
                          const std::string& busInfo,
                          std::shared_ptr<fake::DeviceState> state = nullptr) {
  media::DeviceEntry entry =
      fake::Entry(name, state ? state : fake::NewDevice(media::kPixBGR24, 640, 480));
  entry.node = node;
  entry.busInfo = busInfo;
  return entry;
}

// A virtual camera: no node, no bus.
media::DeviceEntry Virtual(const std::string& name) { return Camera(name, "", ""); }

class CameraNamesTest : public RecorderTest {
 protected:
  // What the dialog lists, read when "打开相机" opens it; then cancelled.
  Names Offered() {
    Names names;
    uitest::WhenReady([this] { return AfxGetRunningModal() != dlg_.get(); },
                      [&] {
                        CDialog* source = AfxGetRunningModal();
                        auto* combo = qobject_cast<QComboBox*>(
                            source->GetDlgItem(IDC_SOURCE_COMBO)->GetSafeHwnd());
                        for (int i = 0; i < combo->count(); ++i)
                          names.push_back(combo->itemText(i).toStdString());
                        source->EndDialog(IDCANCEL);
                      });
    Click(IDC_OPEN_CAMERA);
    return names;
  }
};

TEST_F(CameraNamesTest, NamesSharedByCamerasSayWhereEachIsPluggedIn) {
  struct Case {
    const char* what;
    std::vector<media::DeviceEntry> devices;
    Names offered;
  };
  const std::string webcam = "HD Webcam: HD Webcam";
  const Case cases[] = {
      {"unique names stay as they are",
       {Camera("Integrated Camera", "/dev/video0", "usb-0000:00:14.0-5"),
        Camera(webcam, "/dev/video2", "usb-0000:00:14.0-1"), Virtual("Morvane Virtual Camera")},
       {"Integrated Camera", webcam, "Morvane Virtual Camera"}},
      {"two of one model on two ports",
       {Camera(webcam, "/dev/video0", "usb-0000:00:14.0-1.2"),
        Camera(webcam, "/dev/video2", "usb-0000:00:14.0-1.3")},
       {webcam + " (USB 1.2)", webcam + " (USB 1.3)"}},
      {"three of one model, another camera between them",
       {Camera(webcam, "/dev/video0", "usb-0000:00:14.0-2"),
        Camera("Integrated Camera", "/dev/video2", "usb-0000:00:14.0-5"),
        Camera(webcam, "/dev/video4", "usb-0000:00:14.0-1.1"),
        Camera(webcam, "/dev/video6", "usb-0000:00:14.0-1.4.3")},
       {webcam + " (USB 2)", "Integrated Camera", webcam + " (USB 1.1)", webcam + " (USB 1.4.3)"}},
      {"one on a bus that is no USB port: its node",
       {Camera("Capture Card", "/dev/video0", "PCI:0000:03:00.0"),
        Camera("Capture Card", "/dev/video1", "usb-0000:00:14.0-4"),
        Camera("Capture Card", "/dev/video5", "")},
       {"Capture Card (/dev/video0)", "Capture Card (USB 4)", "Capture Card (/dev/video5)"}},
      {"the same port on two controllers: their nodes",
       {Camera(webcam, "/dev/video0", "usb-0000:00:14.0-1"),
        Camera(webcam, "/dev/video2", "usb-0000:00:1a.0-1")},
       {webcam + " (/dev/video0)", webcam + " (/dev/video2)"}},
      {"virtual cameras of one name are numbered in list order",
       {Virtual("Lab"), Virtual("Door"), Virtual("Lab"), Virtual("Lab")},
       {"Lab (1)", "Door", "Lab (2)", "Lab (3)"}},
  };
  for (const Case& c : cases) {
    List(c.devices);
    Run([&] { EXPECT_EQ(Offered(), c.offered) << c.what; });
  }
}

// The suffix only names the camera: the one chosen is the one opened.
TEST_F(CameraNamesTest, TheCameraChosenByItsPortIsTheOneOpened) {
  auto first = fake::NewDevice(media::kPixBGR24, 640, 480);
  auto second = fake::NewDevice(media::kPixBGR24, 640, 480);
  List({Camera("Webcam", "/dev/video0", "usb-0000:00:14.0-1.2", first),
        Camera("Webcam", "/dev/video2", "usb-0000:00:14.0-1.3", second)});
  Run([&] {
    uitest::WhenReady(
        [this] { return AfxGetRunningModal() != dlg_.get(); },
        [&] {
          CDialog* source = AfxGetRunningModal();
          auto* combo =
              qobject_cast<QComboBox*>(source->GetDlgItem(IDC_SOURCE_COMBO)->GetSafeHwnd());
          combo->setCurrentIndex(combo->findText("Webcam (USB 1.3)"));
          qobject_cast<QAbstractButton*>(source->GetDlgItem(IDOK)->GetSafeHwnd())->click();
        });
    Click(IDC_OPEN_CAMERA);
    EXPECT_EQ(first->devicesAlive, 0);
    EXPECT_EQ(second->devicesAlive, 1);
  });
}

}  // namespace
