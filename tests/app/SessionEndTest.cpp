// The end of the session (logout, shutdown, a signal): whatever box is open,
// the running recording is stopped and saved, the camera closed, and the
// window ends without asking anyone.
#include <signal.h>

#include <QContextMenuEvent>
#include <QMessageBox>
#include <QtGlobal>
#include <atomic>
#include <thread>

#include "RecorderFixture.h"
#include "RecordingReadBack.h"
#include "platform/ui/SessionEnd.h"
#include "platform/ui/WinApp.h"

using namespace uitest;

namespace {

bool ABoxIsOpen() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) return true;
  }
  return false;
}

TEST_F(RecorderTest, TheSessionsEndSavesTheRecordingPastAnOpenBox) {
  // As the program's start-up does.
  AfxGetApp()->m_pMainWnd = dlg_.get();
  AfxSetSessionRunning(true);
  INT_PTR result = 0;
  bool endedOnce = false;
  result = RunModal(*dlg_, [&] {
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    for (uint32_t n = 0; n < 30; ++n) Tick(n);
    // "关闭相机" is refused with a box; the session ends while it is open.
    WhenReady(ABoxIsOpen, [&] { endedOnce = AfxEndSession("SIGTERM"); });
    Click(IDC_CLOSE_CAMERA);
  });
  AfxSetSessionRunning(false);
  AfxGetApp()->m_pMainWnd = nullptr;
  EXPECT_TRUE(endedOnce);
  EXPECT_EQ(result, IDCANCEL) << "the window ended, asking nobody";
  EXPECT_FALSE(ABoxIsOpen());
  EXPECT_FALSE(dlg_->m_bRecording);
  EXPECT_FALSE(dlg_->m_pSource->m_bDeviceOpen);
  EXPECT_EQ(camera_->devicesAlive, 0) << "the camera is closed";
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadBack(files[0]).numbers, Numbers(0, 29));
}

// The window's own menu (a right-click, Alt+Space) runs a loop of its own
// until it closes: the session's end closes it too, so the window can end.
TEST_F(RecorderTest, TheSessionsEndClosesAnOpenSystemMenu) {
  AfxGetApp()->m_pMainWnd = dlg_.get();
  AfxSetSessionRunning(true);
  bool menuLeftOpen = false;
  const INT_PTR result = RunModal(*dlg_, [&] {
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    for (uint32_t n = 0; n < 30; ++n) Tick(n);
    WhenReady([] { return QApplication::activePopupWidget() != nullptr; },
              [&] {
                AfxEndSession("SIGTERM");
                // Left open, the menu would hold the window's loop for good.
                if (QWidget* menu = QApplication::activePopupWidget()) {
                  menuLeftOpen = true;
                  menu->close();
                }
              });
    const QWidget* window = dlg_->GetSafeHwnd();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3),
                            window->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(dlg_->GetSafeHwnd(), &click);
  });
  AfxSetSessionRunning(false);
  AfxGetApp()->m_pMainWnd = nullptr;
  EXPECT_FALSE(menuLeftOpen);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(dlg_->m_bRecording);
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadBack(files[0]).numbers, Numbers(0, 29));
}

// The signal dispositions of the test program, put back when the test
// that installs the session's watch is done.
class KeptSignals {
 public:
  KeptSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &m_kept[i]);
  }
  ~KeptSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &m_kept[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction m_kept[std::size(kSignals)]{};
};

// The display goes away. Qt's xcb plugin logs why on the user-interface
// thread and calls exit() at once; by the time exit hooks run, the static
// objects of the libraries made since start-up (OpenCV's codecs, which the
// camera's thread still uses) are destroyed. Qt's Wayland plugin logs why
// on whichever of its threads found the loss, often not the user-interface
// thread, and calls _exit(), which runs no hook at all. So the window is
// told while the loss is being reported, and a thread that reports it is
// held until the recording is saved.
struct LostDisplay {
  const char* what;
  const char* text;
  bool fromAnotherThread;
};

void PrintTo(const LostDisplay& lost, std::ostream* os) { *os << lost.what; }

class LostDisplayTest : public RecorderTest, public ::testing::WithParamInterface<LostDisplay> {};

TEST_P(LostDisplayTest, SavesTheRecordingBeforeTheProgramExits) {
  const LostDisplay& lost = GetParam();
  const KeptSignals kept;
  AfxWatchSessionEnd();
  AfxGetApp()->m_pMainWnd = dlg_.get();
  AfxSetSessionRunning(true);
  bool savedAtOnce = false;
  const INT_PTR result = RunModal(*dlg_, [&] {
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    for (uint32_t n = 0; n < 30; ++n) Tick(n);
    // What exit() would leave to the exit hook, or _exit() to nobody.
    auto saved = [&] { return !dlg_->m_bRecording && !dlg_->m_pSource->m_bDeviceOpen; };
    if (lost.fromAnotherThread) {
      std::atomic<bool> returned = false;
      std::thread reader([&] {
        qWarning("%s", lost.text);
        savedAtOnce = saved();
        returned = true;
      });
      while (!returned) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      reader.join();
    } else {
      qWarning("%s", lost.text);
      savedAtOnce = saved();
    }
    if (!savedAtOnce) {
      if (dlg_->m_bRecording) dlg_->OnStopRecording();
      dlg_->EndDialog(IDOK);
    }
  });
  AfxSetSessionRunning(false);
  AfxGetApp()->m_pMainWnd = nullptr;
  EXPECT_TRUE(savedAtOnce) << "the recording was not saved when the report returned";
  EXPECT_EQ(result, IDCANCEL) << "the window ended as the session does";
  EXPECT_EQ(camera_->devicesAlive, 0) << "the camera is closed";
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadBack(files[0]).numbers, Numbers(0, 29));
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, LostDisplayTest,
    ::testing::Values(
        LostDisplay{"X11", "The X11 connection broke (error 1). Did the X11 server die?", false},
        LostDisplay{"WaylandOnTheWindowsThread",
                    "The Wayland connection broke. Did the Wayland compositor die?", false},
        LostDisplay{"WaylandFromItsReader",
                    "The Wayland connection broke. Did the Wayland compositor die?", true},
        LostDisplay{"WaylandFatalError",
                    "The Wayland connection experienced a fatal error: Protocol error", true}),
    [](const ::testing::TestParamInfo<LostDisplay>& info) { return std::string(info.param.what); });

}  // namespace
