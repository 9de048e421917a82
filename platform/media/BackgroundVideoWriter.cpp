/*
 * Runs an FFmpeg VideoWriter on its own thread, fed through a ring of slots made once at the open.
 * write copies a frame into the slot after the queued ones and signals m_filled. Run encodes from
 * m_head and signals m_freed. m_mutex guards the indices and flags. Finish sets m_finishing, joins
 * the thread once the queue is empty, then releases the encoder.
 */
#include "platform/media/BackgroundVideoWriter.h"

#include <cstdio>

namespace media {

std::unique_ptr<cv::VideoWriter> BackgroundVideoWriter::Open(const std::string& path, int fourcc,
                                                             double fps, cv::Size frameSize,
                                                             bool isColor) {
  std::unique_ptr<BackgroundVideoWriter> writer(new BackgroundVideoWriter);
  // OpenCV reports a failed open through isOpened(); it may also throw
  // from a backend, which must not reach the window's handlers.
  try {
    writer->m_writer.open(path, cv::CAP_FFMPEG, fourcc, fps, frameSize, isColor);
  } catch (const cv::Exception&) {
    return nullptr;
  }
  if (!writer->m_writer.isOpened()) {
    return nullptr;
  }
  writer->m_path = path;
  writer->m_size = frameSize;
  writer->m_type = isColor ? CV_8UC3 : CV_8UC1;
  writer->m_slots.resize(kSlots);
  for (cv::Mat& slot : writer->m_slots) slot.create(frameSize, writer->m_type);
  writer->m_open = true;
  // Started last, once the slots exist; Finish joins it before the members go.
  writer->m_thread = std::thread([w = writer.get()] { w->Run(); });
  return writer;
}

BackgroundVideoWriter::~BackgroundVideoWriter() { Finish(); }

bool BackgroundVideoWriter::isOpened() const {
  std::lock_guard lock(m_mutex);
  return m_open;
}

void BackgroundVideoWriter::release() { Finish(); }

void BackgroundVideoWriter::write(cv::InputArray image) {
  const cv::Mat frame = image.getMat();
  // The check comes before the lock, so a refused frame never waits for a slot.
  if (frame.size() != m_size || frame.type() != m_type) {
    std::fprintf(stderr, "morvane: %s: a frame of %dx%d refused by the writer\n", m_path.c_str(),
                 frame.cols, frame.rows);
    return;
  }
  std::unique_lock lock(m_mutex);
  // Waits while all 25 slots hold frames. Finish wakes it with m_open false.
  m_freed.wait(lock, [this] { return m_queued < m_slots.size() || !m_open; });
  if (!m_open) return;
  // With m_head 23 and 4 queued, the frame goes to slot (23+4)%25 = 2.
  const size_t slot = (m_head + m_queued) % m_slots.size();
  // The copy is taken now: the caller draws into its frame after the write.
  lock.unlock();
  // The slot is unlocked here: Run never reads it until m_queued counts it.
  frame.copyTo(m_slots[slot]);
  lock.lock();
  ++m_queued;
  m_filled.notify_one();
}

void BackgroundVideoWriter::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_filled.wait(lock, [this] { return m_queued > 0 || m_finishing; });
    if (m_queued == 0) break;  // finishing, and all is written
    cv::Mat& frame = m_slots[m_head];
    // Encoding unlocked lets write queue frames meanwhile.
    lock.unlock();
    try {
      m_writer.write(frame);
    } catch (const cv::Exception& e) {
      std::fprintf(stderr, "morvane: %s: write: %s\n", m_path.c_str(), e.what());
    }
    lock.lock();
    m_head = (m_head + 1) % m_slots.size();
    --m_queued;
    m_freed.notify_one();
  }
}

void BackgroundVideoWriter::Finish() {
  {
    std::lock_guard lock(m_mutex);
    // Returns at once on a second call, and in the destructor of a writer whose open failed.
    if (!m_open) return;
    m_finishing = true;
    m_filled.notify_one();
  }
  if (m_thread.joinable()) m_thread.join();
  // Completes the file: the index and the header's counts.
  m_writer.release();
  std::lock_guard lock(m_mutex);
  // m_open stays true until the file is complete. notify_all wakes any write still waiting.
  m_open = false;
  m_freed.notify_all();
}

}  // namespace media
