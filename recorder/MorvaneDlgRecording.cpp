// Recordings: starting and stopping them, the recording step of each tick,
// and the path a recording's file goes to.
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/os/FileSystem.h"
#include "platform/os/LocalTime.h"
#include "platform/recordings/RecordingFormat.h"
#include "recorder/MorvaneDlg.h"
#include "res/resource.h"

namespace {

// What the indicator blinks on: the first ticks of every second.
constexpr int kIndicatorTicks = 8;

// How far a recording may fall behind the clock before it repeats a frame.
constexpr int kPaceSlackFrames = 5;

// A recording needs room: one is not started with less than this free,
// and one running is stopped below the second figure, while its file can
// still be completed (the writer's blocks, its index) and the system keeps
// some air.
constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kStartFreeBytes = 100 * kMiB;
constexpr uint64_t kStopFreeBytes = 50 * kMiB;

}  // namespace

void CMorvaneDlg::OnStartRecording() {
  // The disk of the recordings' folder (or of the folder it will be made in).
  uint64_t free = 0;
  if (os::FreeBytes(recordings::RecordingsFolder(m_strRecordingRoot), free) &&
      free < kStartFreeBytes) {
    MessageBox("磁盘空间不足,无法开始录像!", "开始录像", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::string path = BuildRecordingPath();
  m_nFrameLimit = m_nMinutes * m_nFrameRate * 60;
  m_nFramesWritten = 0;

  auto recording = std::make_unique<CRecordingFile>();
  recording->m_strPath = path;
  recording->m_nWidth = kFrameWidth;
  recording->m_nHeight = kFrameHeight;
  recording->m_nFrameRate = m_nFrameRate;
  recording->m_pHeader = CreateImageHeader(cv::Size(kFrameWidth, kFrameHeight), CV_8UC3);
  recording->m_pWriter = CreateVideoWriter(*recording);
  // A recording that would store nothing is not started: the operator
  // would otherwise watch a blinking indicator over a missing file.
  if (!recording->m_pWriter) {
    MessageBox("创建录像文件失败!", "开始录像", MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_pRecording = std::move(recording);
  m_pFreeSpace = std::make_unique<os::FreeSpaceWatch>(path);
  m_bRecording = true;
  SetRecordingButtons(true);
  FocusButton(IDC_STOP_RECORDING);
}

void CMorvaneDlg::OnStopRecording() {
  m_bRecording = false;
  m_pFreeSpace.reset();
  if (m_pRecording) {
    const std::string path = m_pRecording->m_strPath;
    // Releasing the writer completes the file; the pixels stay the camera's.
    m_pRecording.reset();
    // A file without a single frame is no recording any player can open.
    if (m_nFramesWritten == 0) {
      os::RemoveFile(path);
    }
  }
  SetRecordingButtons(false);
  FocusButton(IDC_START_RECORDING);
}

void CMorvaneDlg::RecordFrame() {
  WriteDisplayedFrame();
  // After the write, so the ball reaches the preview and never the file.
  if (m_nTickInSecond < kIndicatorTicks) {
    DrawIndicator();
  }
  CountWrittenFrame();
}

void CMorvaneDlg::RepeatFrame() {
  // The frame as it was written: without the ball drawn after the write.
  RemoveIndicator();
  WriteDisplayedFrame();
  CountWrittenFrame();
}

void CMorvaneDlg::WriteOwedFrames() {
  if (!m_bRecording || m_nFramesWritten == 0 || m_nFrameRate <= 0) {
    return;
  }
  const std::chrono::nanoseconds period =
      std::chrono::nanoseconds(std::chrono::seconds(1)) / m_nFrameRate;
  // The frames due by this tick, one a period from the first frame's tick.
  const long long due = (m_tickTime - m_firstFrameTime) / period + 1;
  // A few ticks late or lost are the machine's jitter and cost the file
  // nothing it can see (a lag of kPaceSlackFrames, 0.2 s); a recording
  // further behind the clock (a write that blocked, a busy machine) is
  // brought back to that lag with the newest frame, repeated.
  const bool ball = m_bIndicatorDrawn;
  while (m_bRecording && m_nFramesWritten < due - kPaceSlackFrames) {
    RepeatFrame();
  }
  if (ball && !m_bIndicatorDrawn) {
    DrawIndicator();
  }
}

void CMorvaneDlg::WriteDisplayedFrame() {
  const cv::Mat frame = m_pDisplayFrame->Image();
  m_pRecording->m_pHeader->SetData(frame.data, frame.step);
  m_pRecording->m_pWriter->write(m_pRecording->m_pHeader->Image());
}

void CMorvaneDlg::StopRecordingWhenDiskFull() {
  // The writer says nothing of a write that failed: the disk filling up is
  // seen in its free space, read off this thread once a second. Another
  // program filling the disk faster than that check leaves it at the next
  // reading with less than the least a recording keeps free.
  const std::optional<uint64_t> free = m_pFreeSpace ? m_pFreeSpace->Latest() : std::nullopt;
  if (!m_bRecording || !free || *free >= kStopFreeBytes) {
    return;
  }
  OnStopRecording();
  MessageBox("磁盘空间不足,录像已停止并保存!", "停止录像", MB_OK | MB_ICONINFORMATION);
}

void CMorvaneDlg::CountWrittenFrame() {
  ++m_nFramesWritten;
  if (m_nFramesWritten == 1) {
    m_firstFrameTime = m_tickTime;
  }
  if (m_nFramesWritten == m_nFrameLimit) {
    OnStopRecording();
  }
}

std::string CMorvaneDlg::BuildRecordingPath() {
  // One reading of the clock names both the folder and the file.
  std::tm now{};
  const recordings::RecordingTime time =
      recordings::RecordingTimeOf(os::LocalTimeNow(now) ? &now : nullptr);
  const std::string folder = recordings::DayFolder(m_strRecordingRoot, time);
  if (!os::IsDirectory(folder)) {
    CreateNestedFolder(folder);
  }
  return recordings::RecordingPath(folder, time, os::PathExists);
}
