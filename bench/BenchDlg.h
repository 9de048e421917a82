#pragma once
// The recorder window as the benchmarks drive it: its handlers and state
// opened up, a camera opened as the camera command opens one (minus its
// dialog), and a step run once the window is shown.

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "recorder/MorvaneDlg.h"

namespace bench {

class BenchDlg : public CMorvaneDlg {
 public:
  using CMorvaneDlg::FullSizeFrame;
  using CMorvaneDlg::m_bFrameShown;
  using CMorvaneDlg::m_bIndicatorDrawn;
  using CMorvaneDlg::m_bRecording;
  using CMorvaneDlg::m_nFrameRate;
  using CMorvaneDlg::m_nFramesWritten;
  using CMorvaneDlg::m_nMinutes;
  using CMorvaneDlg::m_nTickInSecond;
  using CMorvaneDlg::m_pDisplayFrame;
  using CMorvaneDlg::m_pRecording;
  using CMorvaneDlg::m_preview;
  using CMorvaneDlg::m_pSource;
  using CMorvaneDlg::m_tickTime;
  using CMorvaneDlg::OnStartRecording;
  using CMorvaneDlg::OnStopRecording;
  using CMorvaneDlg::OnTimer;
  using CMorvaneDlg::RecordFrame;
  using CMorvaneDlg::SetButtonState;
  using CMorvaneDlg::WindowState;

  // Opens device `index`, or the camera named `name` when `index` is -1,
  // as the camera command does: 25 frames a second, no length limit, no
  // timer (the caller ticks or starts it). The device's list line, or
  // empty when it could not be opened.
  std::string OpenCamera(int index, const std::string& name = {}) {
    const std::vector<std::string> names = m_pSource->ListDevices();
    if (index < 0) {
      const auto found = std::find(names.begin(), names.end(), name);
      index = found == names.end() ? -1 : int(found - names.begin());
    }
    if (index < 0 || index >= int(names.size()) || !m_pSource->OpenDevice(index)) {
      std::fprintf(stderr, "cannot open device %d of %zu\n", index, names.size());
      return {};
    }
    m_nMinutes = 0;
    m_nFrameRate = 25;
    m_nTickInSecond = 0;
    SetButtonState(WindowState::CameraOpen);
    return std::to_string(index) + ": " + names[size_t(index)];
  }
};

// Calls `step` from the event loop once the dialog's window is shown.
inline void WhenShown(CDialog& dlg, std::function<void()> step) {
  QTimer::singleShot(1, [&dlg, step = std::move(step)] {
    if (dlg.GetSafeHwnd() != nullptr && dlg.GetSafeHwnd()->isVisible()) {
      step();
    } else {
      WhenShown(dlg, step);
    }
  });
}

}  // namespace bench
