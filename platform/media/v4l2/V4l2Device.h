#pragma once
// A V4L2 video capture node behind the CaptureDevice interface.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/media/CaptureDevice.h"
#include "platform/media/v4l2/DeviceFd.h"
#include "platform/media/v4l2/ModeChoice.h"
#include "platform/media/v4l2/V4l2Stream.h"

namespace media {

// What QUERYCAP says about a node.
struct NodeInfo {
  std::string card;      // the driver's name for the device
  std::string busInfo;   // where it is attached ("usb-0000:00:14.0-1.2"); may be empty
  bool capture = false;  // single-planar video capture
  bool streaming = false;
};

// Reads the capabilities of an open node. 0 or the errno.
int QueryNode(const NodeRef& node, NodeInfo& info);

// The handlers given to Start may call Stop; they must not call Start or
// Stats, nor destroy the device.
class V4l2Device final : public CaptureDevice {
 public:
  // Opens `path` if it is a video capture node that streams, in the mode
  // ChooseMode picks for the preferred size and rate (CaptureDevice.h).
  // Null otherwise, with why in `err`: the errno of the call that failed
  // (EACCES at open, EBUSY at VIDIOC_S_FMT, ...), kErrNoConvertibleFormat,
  // or 0 for a node that is no streaming capture node. Writes one log line
  // with the mode chosen, or with what failed.
  static std::unique_ptr<V4l2Device> Open(std::shared_ptr<DeviceOps> ops, const std::string& path,
                                          int& err);
  ~V4l2Device() override;

  int GetFormat(VideoFormat& current) override;
  // Asks for the mode ChooseMode picks for `wanted` (its pixel format
  // preferred, its interval aimed at, or the preferred rate when it has
  // none), so a size the node does not offer becomes the nearest that it
  // does. `applied` is what the driver took. The mode applied last (at the
  // open, or by the last SetFormat) is not negotiated again: asked for
  // while no stream runs, it is answered without a call to the driver.
  int SetFormat(const VideoFormat& wanted, VideoFormat& applied) override;
  std::vector<VideoInput> Inputs() override;
  int SelectInput(int index) override;
  int Start(FrameHandler onFrame, EndHandler onEnd) override;
  void Stop() override;

  // Counts of the current or last stream. Not from a handler.
  StreamStats Stats();

 private:
  V4l2Device(DeviceFd fd, std::string path) : m_fd(std::move(fd)), m_path(std::move(path)) {}
  // Puts the node in `choice`; 0 or the errno of the call that failed.
  int Apply(const ModeChoice& choice);
  // "YUYV 640x480 at 25 fps"; written to stderr with the node by LogMode.
  static std::string ModeText(const VideoFormat& format);
  void LogMode(const VideoFormat& format) const;
  bool Streaming() const { return m_stream && !m_stream->Ended(); }
  // Whether `wanted` is the mode applied last, as SetFormat reads it.
  bool IsApplied(const VideoFormat& wanted) const;
  void ClearStream();

  DeviceFd m_fd;
  const std::string m_path;  // for the log
  std::mutex m_mutex;        // guards the stream against Start and Stop from two threads
  std::unique_ptr<V4l2Stream> m_stream;
  StreamStats m_lastStats;
  // What the driver said after the last Apply; unknown once an input
  // switch may have changed the format.
  std::optional<VideoFormat> m_applied;
};

}  // namespace media
