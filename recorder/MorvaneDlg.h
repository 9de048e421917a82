#pragma once
// The recorder window: the main window with the four camera and recording
// buttons, the live preview and three pictures. It holds all of the
// system's state; the buttons, the timer and m_bRecording tell which state
// it is in (no camera, camera open, recording).

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <thread>

#include "capture/CaptureSource.h"
#include "platform/os/FreeSpace.h"
#include "platform/os/SteadyClock.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "preview/PictureBox.h"
#include "recorder/ImageHeader.h"
#include "recorder/RecordingFile.h"

class CMorvaneDlg : public CDialog {
 public:
  explicit CMorvaneDlg(CWnd* pParent = nullptr);
  ~CMorvaneDlg() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // The exit guard: every way of closing the window ends here.
  void OnCancel() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  // The session ends (logout, shutdown, a signal, the display gone): a
  // running recording is stopped and saved, the camera closed and the
  // window ended, asking nobody.
  void OnEndSession(BOOL bEnding);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

  // Camera commands.
  void OnOpenCamera();
  void OnCloseCamera();
  // "打开摄像机失败!", with why on a second line when the cause is known.
  static std::string OpenFailureText(CameraFault fault);

  // The frame pump: one frame from the camera to the recording and the
  // preview on every tick of timer 0.
  void OnTimer(UINT_PTR nIDEvent);
  // The camera stopped delivering for good (unplugged, or its stream could
  // not start): a running recording is stopped and saved, the camera closed,
  // and the operator told. `recording` says whether a recording ran when
  // the tick that found it began.
  void OnCameraLost(bool recording);
  // Closes the camera as "关闭相机" does, once no recording runs.
  void CloseCamera();
  // Its first half: the timer stopped, then the device; the window as it was.
  void ReleaseCamera();
  // The frame as a 640x480 image: the camera's own pixels when it delivers
  // that size, else those of m_pScaledFrame.
  cv::Mat& FullSizeFrame(cv::Mat& frame);

  // Recordings.
  void OnStartRecording();
  void OnStopRecording();
  // Writes the displayed frame to the running recording, blinks the
  // indicator, counts the frame and stops at the frame limit.
  void RecordFrame();
  // A tick without a new frame during a recording: writes the frame written
  // last again (without the indicator) and counts it, so the recording keeps
  // the clock's pace while the camera is slow or stalls.
  void RepeatFrame();
  // The recording's header borrows the displayed frame's pixels, and the
  // writer takes them.
  void WriteDisplayedFrame();
  // Counts a written frame; stops the recording at the frame limit.
  void CountWrittenFrame();
  // Writes the frames the clock owes the recording beyond this tick's own:
  // ticks that came late or were lost leave it behind the clock.
  void WriteOwedFrames();
  // Stops the running recording when its disk is all but full, and says so.
  void StopRecordingWhenDiskFull();
  // The path of a recording that starts now; creates the dated folder
  // when it is missing.
  std::string BuildRecordingPath();

  // Draws m_pIndicator into the displayed frame near its top-right corner,
  // keeping the pixels it covers.
  void DrawIndicator();
  // Puts back the pixels the indicator covered, if it is drawn.
  void RemoveIndicator();

  // Every frame shown and recorded has this size, 8 bits, 3 channels.
  static constexpr int kFrameWidth = 640;
  static constexpr int kFrameHeight = 480;

  enum class WindowState { NoCamera, CameraOpen, Recording };
  // Writes all four buttons for a state.
  void SetButtonState(WindowState state);
  // Writes the two recording buttons; the camera buttons keep their state.
  void SetRecordingButtons(bool recording);
  // Gives the keyboard focus to a button, so it never falls on a
  // neighbour by accident when the focused button turns disabled.
  void FocusButton(int nID);

  HICON m_hAppIcon = nullptr;
  CPictureBox m_preview;
  std::unique_ptr<CCaptureSource> m_pSource;
  std::unique_ptr<CRecordingFile> m_pRecording;  // set exactly while m_bRecording
  // The free space of the running recording's disk, read once a second.
  std::unique_ptr<os::FreeSpaceWatch> m_pFreeSpace;
  int m_nMinutes = 1;
  int m_nFrameLimit = 0;
  int m_nFramesWritten = 0;
  int m_nFrameRate = 0;
  int m_nTickInSecond = 0;
  // When the current tick began, and when the recording's first frame was
  // written: the recording owes a frame for every period in between.
  os::SteadyTime m_tickTime{};
  os::SteadyTime m_firstFrameTime{};
  std::unique_ptr<ImageHeader> m_pDisplayFrame;  // 640x480, 8 bits, 3 channels
  cv::Mat m_pIndicator;                          // empty when there is no picture
  std::string m_strAppDir;                       // program folder, no trailing '/'
  std::string m_strRecordingRoot;                // AVI/ goes here, no trailing '/'
  bool m_bRecording = false;
  // Frames of a device that does not deliver 640x480, scaled to that size;
  // made on first use and reused for every later frame.
  cv::Mat m_pScaledFrame;
  // The camera has delivered a frame since it was opened: the displayed
  // frame holds it.
  bool m_bFrameShown = false;
  // The pixels under the indicator while it is drawn in the displayed frame.
  cv::Mat m_indicatorUnder;
  bool m_bIndicatorDrawn = false;
  // Rebuilds the recordings a crash or kill -9 cut short, off this thread;
  // asked to stop and joined when the window ends. Last, so it goes first.
  std::jthread m_repair;

  DECLARE_MESSAGE_MAP()
};
