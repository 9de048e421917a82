#pragma once
// A camera without hardware: streams the test pattern in its configured
// format, paced by the monotonic clock. It has one input and one format;
// SetFormat answers like a V4L2 driver that cannot scale: it keeps its own
// format and reports it, so a request for another size or pixel format
// comes back changed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/media/CaptureDevice.h"
#include "platform/media/virtual/VirtualCameraConfig.h"

namespace media {

class VirtualCamera final : public CaptureDevice {
 public:
  // `onUnplugged` runs on the streaming thread when a camera configured to
  // go away does so, before its stream ends.
  explicit VirtualCamera(VirtualCameraConfig config, std::function<void()> onUnplugged = {})
      : m_config(std::move(config)), m_onUnplugged(std::move(onUnplugged)) {}
  ~VirtualCamera() override;

  int GetFormat(VideoFormat& current) override;
  int SetFormat(const VideoFormat& wanted, VideoFormat& applied) override;
  std::vector<VideoInput> Inputs() override;
  int SelectInput(int index) override;
  // Frame n is due n frame periods after Start; its sequence number and the
  // number drawn into it are both n. A frame more than a period late is
  // skipped, as a real sensor would drop it, so the numbers stay on time.
  // A stall delivers nothing for its time; the numbers then jump by the
  // frames it swallowed. Unplugged, the stream ends with ENODEV and the
  // camera cannot start again.
  int Start(FrameHandler onFrame, EndHandler onEnd) override;
  void Stop() override;

 private:
  void Run(FrameHandler onFrame, EndHandler onEnd);
  void Stream(const FrameHandler& onFrame, const EndHandler& onEnd);
  bool WaitUntil(std::chrono::steady_clock::time_point deadline);

  const VirtualCameraConfig m_config;
  const std::function<void()> m_onUnplugged;
  std::atomic<bool> m_unplugged{false};
  std::mutex m_startStop;
  std::thread m_thread;

  std::mutex m_waitMutex;
  std::condition_variable m_wake;
  bool m_stopping = false;  // under m_waitMutex
};

}  // namespace media
