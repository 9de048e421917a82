#include "platform/media/virtual/VirtualCamera.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/media/PixelFormats.h"
#include "platform/media/virtual/CameraClock.h"
#include "platform/media/virtual/FrameEncoder.h"
#include "platform/media/virtual/TestPattern.h"

namespace media {
namespace {

using Clock = std::chrono::steady_clock;

// The camera whose streaming thread is the calling one: set as the thread's
// first step, so a handler's Stop is known as such even before Start returns.
thread_local const VirtualCamera* t_streaming = nullptr;

// When frame `n` is due: computed from the start each time, so rounding
// never adds up into drift.
Clock::time_point Due(Clock::time_point start, uint64_t n, const VirtualCameraConfig& c) {
  const unsigned __int128 ns =
      (unsigned __int128)n * c.fpsDenominator * 1'000'000'000ULL / c.fpsNumerator;
  return start + std::chrono::nanoseconds(uint64_t(ns));
}

// The frame whose period contains `now`.
uint64_t FrameAt(Clock::time_point start, Clock::time_point now, const VirtualCameraConfig& c) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
  if (elapsed <= 0) return 0;
  return uint64_t((unsigned __int128)elapsed * c.fpsNumerator /
                  ((unsigned __int128)c.fpsDenominator * 1'000'000'000ULL));
}

}  // namespace

VirtualCamera::~VirtualCamera() { Stop(); }

int VirtualCamera::GetFormat(VideoFormat& current) {
  current = VideoFormat{};
  current.fourcc = m_config.fourcc;
  current.width = m_config.width;
  current.height = m_config.height;
  current.bytesPerLine = LineBytes(m_config.fourcc, m_config.width);
  // A JPEG of the test pattern stays well below two bytes a pixel.
  current.sizeImage = current.bytesPerLine
                          ? FrameBytes(m_config.fourcc, m_config.width, m_config.height)
                          : uint32_t(m_config.width * m_config.height * 2);
  current.intervalNumerator = m_config.fpsDenominator;
  current.intervalDenominator = m_config.fpsNumerator;
  return 0;
}

int VirtualCamera::SetFormat(const VideoFormat&, VideoFormat& applied) {
  return GetFormat(applied);
}

std::vector<VideoInput> VirtualCamera::Inputs() { return {{"Camera", kPhysVideoParallelDigital}}; }

int VirtualCamera::SelectInput(int index) { return index == 0 ? 0 : EINVAL; }

int VirtualCamera::Start(FrameHandler onFrame, EndHandler onEnd) {
  std::lock_guard lock(m_startStop);
  if (m_unplugged) return ENODEV;
  if (m_thread.joinable()) return EBUSY;
  {
    std::lock_guard wait(m_waitMutex);
    m_stopping = false;
  }
  // Counted from here, so a test's clock waits for the thread from its start.
  camera_clock::Enter();
  // The layer reports by code: a thread the system will not give is EAGAIN.
  try {
    m_thread = std::thread(&VirtualCamera::Run, this, std::move(onFrame), std::move(onEnd));
  } catch (const std::system_error& e) {
    camera_clock::Leave();
    return e.code().value() ? e.code().value() : EAGAIN;
  }
  return 0;
}

void VirtualCamera::Stop() {
  {
    std::lock_guard wait(m_waitMutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  camera_clock::Wake();
  // From a frame handler: the loop ends after it returns; a later Stop joins.
  if (t_streaming == this) return;
  std::lock_guard lock(m_startStop);
  if (m_thread.joinable()) m_thread.join();
}

bool VirtualCamera::WaitUntil(Clock::time_point deadline) {
  const auto stopping = [this] {
    std::lock_guard lock(m_waitMutex);
    return m_stopping;
  };
  return camera_clock::WaitUntil(deadline, stopping, [this](Clock::time_point until) {
    std::unique_lock lock(m_waitMutex);
    return !m_wake.wait_until(lock, until, [this] { return m_stopping; });
  });
}

void VirtualCamera::Run(FrameHandler onFrame, EndHandler onEnd) {
  t_streaming = this;
  Stream(onFrame, onEnd);
  camera_clock::Leave();
}

void VirtualCamera::Stream(const FrameHandler& onFrame, const EndHandler& onEnd) {
  cv::Mat picture(m_config.height, m_config.width, CV_8UC3);
  std::vector<uint8_t> frame;
  const Clock::time_point start = camera_clock::Now();
  int64_t delivered = 0;
  for (uint64_t n = 0;; ++n) {
    if (delivered == m_config.goneAfterFrames) {
      // As a V4L2 node's stream ends when its camera is pulled out.
      std::fprintf(stderr, "morvane: %s: stream ended: No such device\n", m_config.name.c_str());
      m_unplugged = true;
      if (m_onUnplugged) m_onUnplugged();
      if (onEnd) onEnd(ENODEV);
      return;
    }
    if (delivered == m_config.stallAfterFrames) {
      if (!WaitUntil(camera_clock::Now() + std::chrono::milliseconds(m_config.stallMs))) return;
      // The sensor went on counting through the stall.
      n = std::max(n, FrameAt(start, camera_clock::Now(), m_config));
    }
    if (!WaitUntil(Due(start, n, m_config))) return;
    DrawTestPattern(picture, uint32_t(n));
    if (EncodeFrame(picture, m_config.fourcc, frame) && onFrame) {
      onFrame(FrameView{frame.data(), frame.size(), n});
      ++delivered;
    }
    // Behind by a whole period or more: go on with the frame due now.
    const uint64_t current = FrameAt(start, camera_clock::Now(), m_config);
    if (current > n + 1) n = current - 1;
  }
}

}  // namespace media
