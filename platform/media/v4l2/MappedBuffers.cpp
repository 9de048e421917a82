/*
 * Sets up and tracks memory-mapped V4L2 capture buffers. Create requests them with REQBUFS, then
 * queries each buffer's offset and length and maps it. Queue, Dequeue and MarkAllDequeued keep a
 * per-buffer flag saying whether the driver holds it. The destructor unmaps every buffer that was
 * mapped and, once REQBUFS has succeeded, asks for zero buffers to release the driver's side. A
 * failure in Create returns early, and the partly built set's destructor undoes what was done.
 */
#include "platform/media/v4l2/MappedBuffers.h"

#include <sys/mman.h>

#include <cerrno>

#include "platform/media/v4l2/Xioctl.h"

namespace media {

int MappedBuffers::Create(const NodeRef& node, uint32_t count,
                          std::unique_ptr<MappedBuffers>& out) {
  out.reset();
  std::unique_ptr<MappedBuffers> set(new MappedBuffers(node));
  v4l2_requestbuffers request{};
  request.count = count;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (int err = MEDIA_IOCTL(node, VIDIOC_REQBUFS, &request)) return err;
  // Set before the count check, so a set destroyed from here on still releases the request, even
  // when the driver granted none.
  set->m_requested = true;
  if (request.count == 0) return ENOMEM;

  for (uint32_t i = 0; i < request.count; ++i) {
    v4l2_buffer buf{};
    buf.index = i;
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (int err = MEDIA_IOCTL(node, VIDIOC_QUERYBUF, &buf)) return err;
    if (buf.length == 0) return EINVAL;
    void* data = node.ops->Mmap(buf.length, node.fd, off_t(buf.m.offset));
    if (data == MAP_FAILED) {
      const int err = errno;
      LogDeviceError(node.path, "mmap", err);
      return err;
    }
    set->m_buffers.push_back({static_cast<uint8_t*>(data), buf.length, false});
  }
  out = std::move(set);
  return 0;
}

MappedBuffers::~MappedBuffers() {
  for (const Buffer& buffer : m_buffers) m_node.ops->Munmap(buffer.data, buffer.length);
  if (m_requested) {
    // Frees the driver's buffers; an unplugged device says ENODEV, which is fine.
    v4l2_requestbuffers request{};
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    MEDIA_IOCTL(m_node, VIDIOC_REQBUFS, &request, ENODEV);
  }
}

int MappedBuffers::Queue(uint32_t index) {
  if (index >= m_buffers.size() || m_buffers[index].queued) return EINVAL;
  v4l2_buffer buf{};
  buf.index = index;
  buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buf.memory = V4L2_MEMORY_MMAP;
  if (int err = MEDIA_IOCTL(m_node, VIDIOC_QBUF, &buf)) return err;
  m_buffers[index].queued = true;
  return 0;
}

int MappedBuffers::QueueAll() {
  for (uint32_t i = 0; i < m_buffers.size(); ++i) {
    if (m_buffers[i].queued) continue;
    if (int err = Queue(i)) return err;
  }
  return 0;
}

int MappedBuffers::Dequeue(v4l2_buffer& buf) {
  buf = v4l2_buffer{};
  buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buf.memory = V4L2_MEMORY_MMAP;
  // EAGAIN is passed so that an empty queue on the non-blocking node is not logged as an error.
  if (int err = MEDIA_IOCTL(m_node, VIDIOC_DQBUF, &buf, EAGAIN)) return err;
  if (buf.index >= m_buffers.size()) {
    LogDeviceError(m_node.path, "VIDIOC_DQBUF returned a buffer index out of range", EINVAL);
    return EINVAL;
  }
  m_buffers[buf.index].queued = false;
  return 0;
}

void MappedBuffers::MarkAllDequeued() {
  for (Buffer& buffer : m_buffers) buffer.queued = false;
}

}  // namespace media
