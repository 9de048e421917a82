// Camera commands: opening a camera through the video source dialog and
// closing it again.
#include "dialogs/VideoSourceDlg.h"
#include "recorder/MorvaneDlg.h"
#include "res/resource.h"

namespace {

constexpr UINT kFrameTimerMs = 40;
constexpr int kFramesPerSecond = 25;

}  // namespace

std::string CMorvaneDlg::OpenFailureText(CameraFault fault) {
  std::string text = "打开摄像机失败!";
  switch (fault) {
    case CameraFault::Busy:
      return text + "\n摄像机正被其他程序使用。";
    case CameraFault::NoPermission:
      return text + "\n没有使用摄像机的权限。";
    case CameraFault::NoFormat:
      return text + "\n摄像机没有可用的图像格式。";
    default:
      return text;
  }
}

void CMorvaneDlg::OnOpenCamera() {
  const std::vector<std::string> names = m_pSource->ListDevices();
  if (names.empty()) {
    MessageBox("当前电脑没有连接摄像机!", "打开摄像机", MB_OK | MB_ICONEXCLAMATION);
    return;
  }

  CVideoSourceDlg dlg(m_nMinutes);
  for (const std::string& name : names) {
    dlg.m_names.push_back(name);
  }
  if (dlg.DoModal() != IDOK) {
    return;
  }
  // A camera plugged in or out while the dialog was open moves the others
  // in the list: the chosen one is opened only where it still is, never
  // another in its place.
  const std::vector<std::string> now = m_pSource->ListDevices();
  const auto chosen = size_t(dlg.m_nSelected);
  const bool moved = chosen >= now.size() || now[chosen] != names[chosen];
  if (moved || !m_pSource->OpenDevice(dlg.m_nSelected)) {
    MessageBox(OpenFailureText(moved ? CameraFault::Unknown : m_pSource->LastOpenFault()).c_str(),
               "打开摄像机", MB_OK | MB_ICONINFORMATION);
    return;
  }

  m_nMinutes = dlg.m_nMinutes;
  m_nFrameRate = kFramesPerSecond;
  m_nTickInSecond = 0;
  m_bFrameShown = false;
  SetTimer(0, kFrameTimerMs, nullptr);
  m_bRecording = false;
  SetButtonState(WindowState::CameraOpen);
  FocusButton(IDC_START_RECORDING);
}

void CMorvaneDlg::OnCloseCamera() {
  if (m_bRecording) {
    MessageBox("正在录像中,请先停止录像!", "关闭摄像机", MB_OK | MB_ICONINFORMATION);
    return;
  }
  CloseCamera();
}

void CMorvaneDlg::ReleaseCamera() {
  // The timer stops first, so no tick runs against the closed camera.
  KillTimer(0);
  m_pSource->m_pCamera->Close();
  m_pSource->m_bDeviceOpen = false;
  m_bFrameShown = false;
}

void CMorvaneDlg::CloseCamera() {
  ReleaseCamera();
  m_preview.ClearCanvas();
  m_preview.Redraw();
  SetButtonState(WindowState::NoCamera);
  FocusButton(IDC_OPEN_CAMERA);
}

void CMorvaneDlg::OnCameraLost(bool recording) {
  const CameraFault fault = m_pSource->m_pCamera->LastFault();
  const bool delivered = m_bFrameShown;
  if (m_bRecording) {
    OnStopRecording();
  }
  CloseCamera();
  // A stream that never started because of something the operator can
  // mend (another program took the camera) is a failed open.
  if (!delivered && fault != CameraFault::Unknown && fault != CameraFault::None) {
    MessageBox(OpenFailureText(fault).c_str(), "打开摄像机", MB_OK | MB_ICONINFORMATION);
    return;
  }
  MessageBox(recording ? "摄像机已断开连接,录像已停止并保存!" : "摄像机已断开连接!", "关闭摄像机",
             MB_OK | MB_ICONINFORMATION);
}
