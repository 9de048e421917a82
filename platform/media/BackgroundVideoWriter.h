#pragma once
// A video writer that encodes and writes its frames on a thread of its own,
// behind a bounded queue: a write that blocks on a busy disk holds up that
// thread, not the caller's (the window's, whose timer keeps the recording's
// pace). write() copies the frame into a free slot, waiting only while
// every slot is taken, so frames are never dropped and are written in
// order; release() and the destructor write what is queued and complete
// the file before they return.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/videoio.hpp>

namespace media {

class BackgroundVideoWriter final : public cv::VideoWriter {
 public:
  // Frames the queue holds: a second at 25 frames a second, longer than the
  // longest write seen to block under heavy disk load (about 0.2 s).
  static constexpr int kSlots = 25;

  ~BackgroundVideoWriter() override;

  // An FFmpeg writer for `path`; null when the file cannot be made or the
  // encoder is missing (OpenCV's exceptions included).
  static std::unique_ptr<cv::VideoWriter> Open(const std::string& path, int fourcc, double fps,
                                               cv::Size frameSize, bool isColor);

  bool isOpened() const override;
  void release() override;
  // Takes frames of the size and type given at the open; others are refused
  // with a line on stderr, as the encoder would refuse them.
  void write(cv::InputArray image) override;

 private:
  BackgroundVideoWriter() = default;
  void Run();
  // Writes the rest, ends the thread and completes the file. Idempotent.
  void Finish();

  cv::VideoWriter m_writer;  // used on the thread only, once it runs
  std::string m_path;
  cv::Size m_size;
  int m_type = 0;
  std::vector<cv::Mat> m_slots;  // made at the open, never per frame

  mutable std::mutex m_mutex;  // guards everything below
  std::condition_variable m_filled;
  std::condition_variable m_freed;
  size_t m_head = 0;  // the oldest queued frame
  size_t m_queued = 0;
  bool m_finishing = false;
  bool m_open = false;
  std::thread m_thread;
};

}  // namespace media
