/*
 * Emulates a V4L2 capture device in memory for tests, behind the DeviceOps calls. Open hands out
 * nonblocking eventfds tied to node paths. Ioctl counts each request, applies scripted failures
 * and the unplugged state, then passes the request to Handle, which changes that node's State:
 * format, interval, buffers, queue and streaming. Every successful ioctl, Push and Unplug writes
 * to all open eventfds, so a caller blocked in ::poll wakes. Poll then drains them and works out
 * revents from the device state. Every member locks m_mutex, except while Poll sits in ::poll, and
 * all nodes take frames from one shared deque.
 */
#include "FakeV4l2.h"

#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/media/PixelFormats.h"

namespace fake {
namespace {

// REQBUFS grants at most this many buffers and writes the granted count back, so a request for 32
// comes back as 8.
constexpr uint32_t kMaxBuffers = 8;

// Fills a fixed-size name field; a name of the field's full length is left
// without its NUL, as drivers may.
template <size_t N>
void CopyName(uint8_t (&field)[N], const std::string& name) {
  std::memset(field, 0, N);
  // A name longer than the field is cut to N bytes; a shorter one stays NUL-terminated because the
  // field was zeroed first.
  std::memcpy(field, name.data(), std::min(N, name.size()));
}

// Follows the syscall convention that DeviceOps callers check: errno is set and -1 is returned.
int Fail(int err) {
  errno = err;
  return -1;
}

}  // namespace

Device::Device() = default;

Device::~Device() {
  // Closes eventfds the code under test left open; buffer memory is owned by the vectors and needs
  // no unmapping.
  for (const auto& [fd, path] : m_open) ::close(fd);
}

void Device::AddNode(const std::string& path, Node node) {
  std::lock_guard lock(m_mutex);
  State state;
  state.node = std::move(node);
  // A second node at the same path replaces the first, together with its buffers and streaming
  // state.
  m_nodes[path] = std::move(state);
}

void Device::Push(Frame frame) {
  std::lock_guard lock(m_mutex);
  // Frames sit in one deque shared by all nodes, so DQBUF on any streaming node takes the oldest.
  m_frames.push_back(std::move(frame));
  Ring();
}

void Device::Unplug(enum Unplug how) {
  std::lock_guard lock(m_mutex);
  // From now on every ioctl that gets past the EBADF and scripted-failure checks fails with
  // ENODEV, and Events answers according to `how`.
  m_unplugged = true;
  m_unplug = how;
  Ring();
}

void Device::FailIoctl(unsigned long request, int err, int times) {
  std::lock_guard lock(m_mutex);
  // Replaces any earlier script for the same request; Ioctl uses up one count per call made on an
  // open descriptor.
  m_ioctlFailures[request] = {err, times};
}

void Device::FailPoll(int err, int times) {
  std::lock_guard lock(m_mutex);
  // Checked before anything else in Poll, so the next `times` calls fail without touching
  // descriptors or revents.
  m_pollErr = err;
  m_pollFailures = times;
}

void Device::FailMmapAt(int64_t index) {
  std::lock_guard lock(m_mutex);
  // The value is never reset by Mmap, so every mapping of that buffer index fails on any node
  // until this is called with -1.
  m_mmapFailAt = index;
}

bool Device::WaitForBlockedPoll() {
  std::unique_lock lock(m_mutex);
  // Poll sets m_blockedInPoll and notifies just before it enters ::poll. The result is false if
  // that has not happened within 10 seconds.
  return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_blockedInPoll; });
}

int Device::OpenCount() {
  std::lock_guard lock(m_mutex);
  return int(m_open.size());
}

int Device::MappedCount() {
  std::lock_guard lock(m_mutex);
  int mapped = 0;
  for (const auto& [path, state] : m_nodes)
    for (const Buffer& b : state.buffers) mapped += b.mapped;
  return mapped;
}

bool Device::Streaming(const std::string& path) {
  std::lock_guard lock(m_mutex);
  // at() throws std::out_of_range for a path that AddNode never registered.
  return m_nodes.at(path).streaming;
}

int Device::Calls(unsigned long request) {
  std::lock_guard lock(m_mutex);
  // operator[] inserts a zero count for a request not seen yet, so this gives 0 rather than
  // failing.
  return m_calls[request];
}

int Device::TotalCalls() {
  std::lock_guard lock(m_mutex);
  int total = 0;
  // Includes calls on bad descriptors and calls that failed, because Ioctl counts before any
  // check.
  for (const auto& [request, count] : m_calls) total += count;
  return total;
}

int Device::SelectedInput(const std::string& path) {
  std::lock_guard lock(m_mutex);
  // The index from the last successful S_INPUT, 0 before any.
  return m_nodes.at(path).input;
}

bool Device::PollWokenByOtherFd() {
  std::lock_guard lock(m_mutex);
  // Set by Poll and never cleared, so it stays true once any descriptor that is not the device has
  // woken a Poll.
  return m_wokenByOther;
}

uint32_t Device::BufferCount(const std::string& path) {
  std::lock_guard lock(m_mutex);
  return uint32_t(m_nodes.at(path).buffers.size());
}

// Caller must hold m_mutex. The result is null for a descriptor Open did not give out. at() cannot
// throw, since Open only records paths that exist and nodes are never removed.
Device::State* Device::StateOf(int fd) {
  auto open = m_open.find(fd);
  return open == m_open.end() ? nullptr : &m_nodes.at(open->second);
}

void Device::Ring() {
  const uint64_t one = 1;
  // Each write adds 1 to the eventfd counter and makes it readable. The result is discarded
  // ((void)! silences warn_unused_result), so a full counter is ignored.
  for (const auto& [fd, path] : m_open) (void)!::write(fd, &one, sizeof one);
}

// Flags are ignored. The checks run in order: unknown path gives ENOENT, then the node's
// openError. Each call makes a new eventfd, so several descriptors can share one node's State.
int Device::Open(const char* path, int) {
  std::lock_guard lock(m_mutex);
  if (!m_nodes.count(path)) return Fail(ENOENT);
  if (const int err = m_nodes.at(path).node.openError) return Fail(err);
  const int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return -1;
  m_open[fd] = path;
  return fd;
}

int Device::Close(int fd) {
  std::lock_guard lock(m_mutex);
  // A descriptor not given out by Open is left alone and reported as EBADF.
  if (!m_open.erase(fd)) return Fail(EBADF);
  return ::close(fd);
}

// The order matters. The call is counted first, then the descriptor is checked, then a scripted
// failure fires (even after unplug), then ENODEV for an unplugged device. Only success rings the
// doorbells.
int Device::Ioctl(int fd, unsigned long request, void* arg) {
  std::lock_guard lock(m_mutex);
  ++m_calls[request];
  State* s = StateOf(fd);
  if (!s) return Fail(EBADF);
  if (auto f = m_ioctlFailures.find(request); f != m_ioctlFailures.end() && f->second.second > 0) {
    --f->second.second;
    return Fail(f->second.first);
  }
  if (m_unplugged) return Fail(ENODEV);
  const int err = Handle(*s, request, arg);
  if (err) return Fail(err);
  Ring();
  return 0;
}

// Reports the node's current mode, starting from a zeroed struct. When LineBytes gives a nonzero
// line, bytesperline adds linePadding and ImageBytes is computed from the padded line. Otherwise
// sizeimage is width*height*2: 640x480 gives 614400, and the uint64 product is capped, so
// 65536x65536 gives UINT32_MAX instead of wrapping.
void Device::FillFormat(const State& s, v4l2_pix_format& pix) const {
  pix = v4l2_pix_format{};
  pix.pixelformat = s.node.fourcc;
  pix.width = uint32_t(s.node.width);
  pix.height = uint32_t(s.node.height);
  pix.field = V4L2_FIELD_NONE;
  const uint32_t line = media::LineBytes(s.node.fourcc, s.node.width);
  pix.bytesperline = line ? line + s.node.linePadding : 0;
  pix.sizeimage =
      line ? media::ImageBytes(s.node.fourcc, pix.bytesperline, int(pix.height))
           : uint32_t(std::min<uint64_t>(
                 uint64_t(uint32_t(s.node.width)) * uint32_t(s.node.height) * 2, UINT32_MAX));
}

std::vector<uint32_t> Device::Formats(const State& s) const {
  // A plain node reports its `formats` list as is. Otherwise the unique fourccs come from modes
  // and then ranges in first-appearance order, so modes YUYV, MJPG, YUYV plus a YUYV range give
  // {YUYV, MJPG}.
  if (s.node.modes.empty() && s.node.ranges.empty()) return s.node.formats;
  std::vector<uint32_t> formats;
  auto add = [&](uint32_t fourcc) {
    if (std::find(formats.begin(), formats.end(), fourcc) == formats.end())
      formats.push_back(fourcc);
  };
  for (const Mode& m : s.node.modes) add(m.fourcc);
  for (const SizeRange& r : s.node.ranges) add(r.fourcc);
  return formats;
}

std::vector<std::pair<int, int>> Device::SizesOf(const State& s, uint32_t fourcc) const {
  // A plain node offers every size for every format. Otherwise only the discrete mode sizes of
  // this fourcc are returned; ranges are handled through RangeOf.
  if (s.node.modes.empty() && s.node.ranges.empty()) return s.node.sizes;
  std::vector<std::pair<int, int>> sizes;
  for (const Mode& m : s.node.modes)
    if (m.fourcc == fourcc) sizes.emplace_back(m.width, m.height);
  return sizes;
}

// Returns the first range with this fourcc, pointing into node.ranges, or null.
const SizeRange* Device::RangeOf(const State& s, uint32_t fourcc) const {
  for (const SizeRange& r : s.node.ranges)
    if (r.fourcc == fourcc) return &r;
  return nullptr;
}

std::vector<v4l2_fract> Device::IntervalsAt(const State& s, uint32_t fourcc, int width,
                                            int height) const {
  // An exact mode match wins. Otherwise a range's intervals apply at any size, without checking
  // the size against its bounds. A plain node always gets an empty list.
  for (const Mode& m : s.node.modes)
    if (m.fourcc == fourcc && m.width == width && m.height == height) return m.intervals;
  if (const SizeRange* r = RangeOf(s, fourcc)) return r->intervals;
  return {};
}

int Device::SetFormat(State& s, v4l2_format& fmt) {
  // Refused while streaming or while buffers are allocated; REQBUFS with count 0 frees them and
  // allows S_FMT again.
  if (s.streaming || !s.buffers.empty()) return EBUSY;
  v4l2_pix_format& pix = fmt.fmt.pix;
  const std::vector<uint32_t> formats = Formats(s);
  // Only a node with nothing to enumerate gets here: a plain node with an empty `formats`.
  if (formats.empty()) return EINVAL;
  s.node.fourcc = std::find(formats.begin(), formats.end(), pix.pixelformat) != formats.end()
                      ? pix.pixelformat
                      : formats.front();
  if (const SizeRange* r = RangeOf(s, s.node.fourcc)) {
    // Like a driver that bounds and aligns the size to its range.
    auto fit = [&](uint32_t value, uint32_t min, uint32_t max, uint32_t step) {
      value = std::max(std::min(value, max), min);  // a range upside down gives its min
      // The clamp keeps value - min from going below zero. The value is then snapped down onto the
      // step grid from min: a width of 650 in 160..1920 step 16 gives 160 + 490/16*16 = 640.
      return int(r->continuous || step == 0 ? value : min + (value - min) / step * step);
    };
    s.node.width = fit(pix.width, r->range.min_width, r->range.max_width, r->range.step_width);
    s.node.height = fit(pix.height, r->range.min_height, r->range.max_height, r->range.step_height);
  } else {
    // Like a driver that cannot scale: the nearest size it has.
    const auto sizes = SizesOf(s, s.node.fourcc);
    // Manhattan distance in int64, so sizes near UINT32_MAX do not overflow. With 640x480 and
    // 800x600 offered, 700x500 is 80 from the first and 200 from the second, so 640x480 is chosen;
    // on a tie min_element keeps the earlier one.
    auto distance = [&](const std::pair<int, int>& size) {
      return std::abs(int64_t(size.first) - int64_t(pix.width)) +
             std::abs(int64_t(size.second) - int64_t(pix.height));
    };
    const auto nearest = std::min_element(
        sizes.begin(), sizes.end(), [&](auto& a, auto& b) { return distance(a) < distance(b); });
    // With no sizes to pick from, the node keeps its current size.
    if (nearest != sizes.end()) {
      s.node.width = nearest->first;
      s.node.height = nearest->second;
    }
  }
  // A rate the new mode does not offer falls back to its first, as drivers
  // reset the rate with the format.
  const auto offered = IntervalsAt(s, s.node.fourcc, s.node.width, s.node.height);
  // Fields are compared exactly, so a current 2/60 does not count as kept when 1/30 is offered.
  const bool kept = std::any_of(offered.begin(), offered.end(), [&](const v4l2_fract& f) {
    return f.numerator == s.node.interval.numerator && f.denominator == s.node.interval.denominator;
  });
  // With no intervals offered, the current interval stays as it was.
  if (!offered.empty() && !kept) s.node.interval = offered.front();
  // Writes the granted format back into the caller's struct, so the caller learns what it got.
  FillFormat(s, pix);
  return 0;
}

// With nothing offered, the wanted interval is taken as is. Otherwise the interval nearest in
// seconds is chosen, the first one on a tie: with 1/30 and 1/15 offered and 1/25 wanted, the
// distances are 0.0067 and 0.0267, so 1/30 wins.
void Device::SetInterval(State& s, v4l2_fract wanted) {
  const auto offered = IntervalsAt(s, s.node.fourcc, s.node.width, s.node.height);
  if (offered.empty()) {
    s.node.interval = wanted;
    return;
  }
  auto seconds = [](const v4l2_fract& f) { return double(f.numerator) / f.denominator; };
  s.node.interval = *std::min_element(offered.begin(), offered.end(), [&](auto& a, auto& b) {
    return std::abs(seconds(a) - seconds(wanted)) < std::abs(seconds(b) - seconds(wanted));
  });
}

// Returns 0 or an errno value, which Ioctl turns into -1 and errno. Unknown requests get ENOTTY.
int Device::Handle(State& s, unsigned long request, void* arg) {
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto& cap = *static_cast<v4l2_capability*>(arg);
      cap = v4l2_capability{};
      CopyName(cap.card, s.node.card);
      CopyName(cap.bus_info, s.node.busInfo);
      // The whole device can do more than this node.
      cap.capabilities = V4L2_CAP_DEVICE_CAPS | V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE |
                         V4L2_CAP_STREAMING;
      cap.device_caps = s.node.deviceCaps;
      return 0;
    }
    case VIDIOC_G_FMT: {
      auto& fmt = *static_cast<v4l2_format*>(arg);
      if (fmt.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
      FillFormat(s, fmt.fmt.pix);
      return 0;
    }
    case VIDIOC_S_FMT: {
      auto& fmt = *static_cast<v4l2_format*>(arg);
      if (fmt.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
      return SetFormat(s, fmt);
    }
    case VIDIOC_ENUM_FMT: {
      auto& desc = *static_cast<v4l2_fmtdesc*>(arg);
      const auto formats = Formats(s);
      // EINVAL past the last index is how enumeration ends; the buffer type is not checked.
      if (desc.index >= formats.size()) return EINVAL;
      desc.pixelformat = formats[desc.index];
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto& size = *static_cast<v4l2_frmsizeenum*>(arg);
      const auto formats = Formats(s);
      if (std::find(formats.begin(), formats.end(), size.pixel_format) == formats.end())
        return EINVAL;
      if (const SizeRange* r = RangeOf(s, size.pixel_format)) {
        // A range format is reported as a single stepwise or continuous entry at index 0.
        if (size.index != 0) return EINVAL;
        size.type = r->continuous ? V4L2_FRMSIZE_TYPE_CONTINUOUS : V4L2_FRMSIZE_TYPE_STEPWISE;
        size.stepwise = r->range;
        return 0;
      }
      const auto sizes = SizesOf(s, size.pixel_format);
      if (size.index >= sizes.size()) return EINVAL;
      size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
      size.discrete.width = uint32_t(sizes[size.index].first);
      size.discrete.height = uint32_t(sizes[size.index].second);
      return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
      auto& ival = *static_cast<v4l2_frmivalenum*>(arg);
      const auto offered = IntervalsAt(s, ival.pixel_format, int(ival.width), int(ival.height));
      if (ival.index >= offered.size()) return EINVAL;
      // Always discrete, even for a range format, where the range's intervals are offered at any
      // width and height asked.
      ival.type = V4L2_FRMIVAL_TYPE_DISCRETE;
      ival.discrete = offered[ival.index];
      return 0;
    }
    case VIDIOC_G_PARM: {
      auto& parm = *static_cast<v4l2_streamparm*>(arg);
      if (parm.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return EINVAL;
      parm.parm.capture = v4l2_captureparm{};
      // The current interval is reported even when rate control is off; only the capability flag
      // tells the difference.
      parm.parm.capture.capability = s.node.rateControl ? V4L2_CAP_TIMEPERFRAME : 0;
      parm.parm.capture.timeperframe = s.node.interval;
      return 0;
    }
    case VIDIOC_S_PARM: {
      auto& parm = *static_cast<v4l2_streamparm*>(arg);
      // Without rate control the call is refused as if the ioctl were unsupported.
      if (parm.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !s.node.rateControl) return ENOTTY;
      const v4l2_fract wanted = parm.parm.capture.timeperframe;
      // Zero parts are refused here, which also keeps SetInterval from dividing by a zero wanted
      // denominator.
      if (wanted.numerator == 0 || wanted.denominator == 0) return EINVAL;
      SetInterval(s, wanted);
      parm.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
      parm.parm.capture.timeperframe = s.node.interval;
      return 0;
    }
    case VIDIOC_ENUMINPUT: {
      auto& input = *static_cast<v4l2_input*>(arg);
      if (input.index >= s.node.inputs.size()) return EINVAL;
      const auto& [name, type] = s.node.inputs[input.index];
      CopyName(input.name, name);
      input.type = type;
      return 0;
    }
    case VIDIOC_S_INPUT: {
      const int index = *static_cast<int*>(arg);
      if (index < 0 || size_t(index) >= s.node.inputs.size()) return EINVAL;
      s.input = index;
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto& req = *static_cast<v4l2_requestbuffers*>(arg);
      // Only MMAP memory is supported.
      if (req.memory != V4L2_MEMORY_MMAP) return EINVAL;
      if (s.streaming) return EBUSY;
      for (const Buffer& b : s.buffers)
        if (b.mapped) return EBUSY;  // as vb2 does: buffers still mapped cannot be freed
      v4l2_pix_format pix;
      FillFormat(s, pix);
      // Each buffer is zero-filled to the current format's sizeimage. A count of 0 frees them all,
      // and the queue is emptied so no stale index stays queued.
      s.buffers.assign(std::min(req.count, kMaxBuffers), Buffer{});
      for (Buffer& b : s.buffers) b.memory.assign(pix.sizeimage, 0);
      s.queue.clear();
      req.count = uint32_t(s.buffers.size());
      return 0;
    }
    case VIDIOC_QUERYBUF: {
      auto& buf = *static_cast<v4l2_buffer*>(arg);
      if (buf.index >= s.buffers.size()) return EINVAL;
      buf.length = uint32_t(s.buffers[buf.index].memory.size());
      // Encodes the buffer index as the mmap offset, which Mmap decodes with >> 16: index 3 gives
      // 196608.
      buf.m.offset = buf.index << 16;
      return 0;
    }
    case VIDIOC_QBUF: {
      auto& buf = *static_cast<v4l2_buffer*>(arg);
      // Queuing a buffer that is already queued is refused. Queuing is allowed before STREAMON.
      if (buf.index >= s.buffers.size() || s.buffers[buf.index].queued) return EINVAL;
      s.buffers[buf.index].queued = true;
      s.queue.push_back(buf.index);
      return 0;
    }
    case VIDIOC_DQBUF: {
      auto& buf = *static_cast<v4l2_buffer*>(arg);
      if (!s.streaming) return EINVAL;
      // EAGAIN unless a frame and a queued buffer are both waiting, as for a nonblocking
      // descriptor.
      if (!Ready(s)) return EAGAIN;
      Frame frame = std::move(m_frames.front());
      m_frames.pop_front();
      const uint32_t index = s.queue.front();
      s.queue.pop_front();
      Buffer& b = s.buffers[index];
      b.queued = false;
      // The frame is copied into the oldest queued buffer and cut to the buffer's size.
      std::memcpy(b.memory.data(), frame.bytes.data(),
                  std::min(frame.bytes.size(), b.memory.size()));
      // A frame can report an index or bytesused other than the real ones, to feed the caller
      // values it must reject.
      buf.index = frame.index >= 0 ? uint32_t(frame.index) : index;
      buf.sequence = frame.sequence;
      buf.flags = frame.flags;
      buf.bytesused =
          frame.bytesUsed >= 0 ? uint32_t(frame.bytesUsed) : uint32_t(frame.bytes.size());
      buf.length = uint32_t(b.memory.size());
      return 0;
    }
    case VIDIOC_STREAMON:
      // Needs allocated buffers but not queued ones.
      if (s.buffers.empty()) return EINVAL;
      s.streaming = true;
      return 0;
    case VIDIOC_STREAMOFF:
      s.streaming = false;
      // Every buffer goes back to the caller unqueued. Pushed frames stay in m_frames for a later
      // DQBUF.
      for (Buffer& b : s.buffers) b.queued = false;
      s.queue.clear();
      return 0;
    default:
      return ENOTTY;
  }
}

void* Device::Mmap(size_t length, int fd, off_t offset) {
  std::lock_guard lock(m_mutex);
  State* s = StateOf(fd);
  const uint32_t index = uint32_t(offset >> 16);
  // The length must equal the buffer size exactly, and the offset must decode to an existing
  // buffer.
  if (!s || index >= s->buffers.size() || length != s->buffers[index].memory.size()) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  if (int64_t(index) == m_mmapFailAt) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  s->buffers[index].mapped = true;
  // The pointer stays valid while mapped, because REQBUFS refuses to reallocate mapped buffers.
  return s->buffers[index].memory.data();
}

int Device::Munmap(void* addr, size_t length) {
  std::lock_guard lock(m_mutex);
  for (auto& [path, state] : m_nodes) {
    for (Buffer& b : state.buffers) {
      // Matched by address and length over all nodes, so a second unmap of the same buffer gets
      // EINVAL.
      if (b.mapped && b.memory.data() == addr && b.memory.size() == length) {
        b.mapped = false;
        return 0;
      }
    }
  }
  return Fail(EINVAL);
}

bool Device::Ready(const State& s) const {
  return s.streaming && !m_frames.empty() && !s.queue.empty();
}

// Caller holds m_mutex, and fd is one in m_open, so s is not null.
short Device::Events(int fd) {
  State* s = StateOf(fd);
  // PollError reports POLLERR|POLLHUP. DequeueFails reports POLLIN, so the caller goes on to DQBUF
  // and gets ENODEV there.
  if (m_unplugged) return m_unplug == Unplug::PollError ? short(POLLERR | POLLHUP) : short(POLLIN);
  if (!s->streaming) return POLLERR;  // as vb2 answers a queue that is not streaming
  // POLLIN only when DQBUF would succeed; a rung doorbell with nothing to dequeue gives 0.
  return Ready(*s) ? short(POLLIN) : short(0);
}

int Device::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
  // For device descriptors, the doorbell is drained (one read resets the counter; on an empty
  // counter the nonblocking read just fails) and revents is recomputed from state. Other
  // descriptors keep what ::poll gave, and any of them firing after a real wait sets
  // m_wokenByOther.
  auto settle = [&](bool woke) {
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
      if (m_open.count(fds[i].fd)) {
        uint64_t drained;
        (void)!::read(fds[i].fd, &drained, sizeof drained);
        fds[i].revents = Events(fds[i].fd);
      } else if (woke && fds[i].revents) {
        m_wokenByOther = true;
      }
      ready += fds[i].revents != 0;
    }
    return ready;
  };
  {
    std::lock_guard lock(m_mutex);
    if (m_pollFailures > 0) {
      --m_pollFailures;
      return Fail(m_pollErr);
    }
    for (nfds_t i = 0; i < count; ++i) fds[i].revents = 0;
    // A device that is already ready, or not streaming, is answered at once without blocking.
    // Other descriptors were zeroed and are not polled in this pass.
    if (const int ready = settle(false); ready > 0) return ready;
    // Tells WaitForBlockedPoll that a caller is about to block. The lock is released before ::poll
    // so Push, Unplug and ioctls from other threads can ring.
    m_blockedInPoll = true;
    m_changed.notify_all();
  }
  // Every state change rings the fake descriptors, so this wakes for the
  // device as it does for any other descriptor in the set.
  const int result = ::poll(fds, count, timeoutMs);
  std::lock_guard lock(m_mutex);
  m_blockedInPoll = false;
  // errno is whatever ::poll left.
  if (result < 0) return -1;
  // Runs after a timeout too, so a device state that changed without a ring is still reported.
  return settle(true);
}

}  // namespace fake
