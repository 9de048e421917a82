#include "platform/recordings/AviRebuild.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "platform/recordings/QuietLog.h"

namespace recordings::avi {
namespace {

using Code = RebuildResult::Code;

constexpr int kIoBufferSize = 1 << 16;
constexpr uint32_t kUnsetSize = 0xFFFFFFFF;
constexpr int kMostChunks = 1 << 16;
// A last frame whose payload ends in at least this many zero bytes was cut
// and its rest left zero: a whole XVID frame ends in stuffing bits.
constexpr size_t kZeroTail = 16;

std::string ErrnoText(int error) { return std::strerror(error); }

std::string AvText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

RebuildResult Result(Code code, std::string detail = {}) {
  RebuildResult result;
  result.code = code;
  result.detail = std::move(detail);
  return result;
}

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadAt(int fd, int64_t offset, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out + done, size - done, off_t(offset + int64_t(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool AllZero(const unsigned char* p, size_t n) {
  return std::all_of(p, p + n, [](unsigned char b) { return b == 0; });
}

// Reading the cut file through its descriptor, so the file read is the one
// that was checked even if its name changes meanwhile.
struct InputFile {
  int fd = -1;
  int64_t pos = 0;
  int64_t size = 0;  // where its data ends
  int error = 0;     // errno of a failed read
  const std::stop_token* stop = nullptr;
};

int ReadInput(void* opaque, uint8_t* buf, int size) {
  auto* in = static_cast<InputFile*>(opaque);
  // The demuxer reads on through whatever it cannot make sense of, a
  // byte at a time; a stop request ends it at its next buffer.
  if (in->stop->stop_requested()) return AVERROR_EXIT;
  if (in->pos >= in->size) return AVERROR_EOF;
  const size_t want = size_t(std::min<int64_t>(size, in->size - in->pos));
  for (;;) {
    const ssize_t n = pread(in->fd, buf, want, off_t(in->pos));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      in->error = errno;
      return AVERROR(errno);
    }
    if (n == 0) return AVERROR_EOF;
    in->pos += n;
    return int(n);
  }
}

int64_t SeekInput(void* opaque, int64_t offset, int whence) {
  auto* in = static_cast<InputFile*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return in->size;
  int64_t target = offset;
  if (whence == SEEK_CUR) target += in->pos;
  if (whence == SEEK_END) target += in->size;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
  if (target < 0) return AVERROR(EINVAL);
  in->pos = target;
  return target;
}

int Interrupted(void* opaque) {
  return static_cast<const std::stop_token*>(opaque)->stop_requested();
}

struct OutputFile {
  int fd = -1;
  int error = 0;  // errno of the first failed write or seek
  const char* call = "";
};

int WriteOutput(void* opaque, uint8_t* buf, int size) {
  auto* out = static_cast<OutputFile*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = write(out->fd, buf + done, size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (out->error == 0) {
        out->error = errno;
        out->call = "write";
      }
      return AVERROR(errno);
    }
    done += int(n);
  }
  return size;
}

int64_t SeekOutput(void* opaque, int64_t offset, int whence) {
  auto* out = static_cast<OutputFile*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) {
    struct stat st {};
    return fstat(out->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
  }
  const off_t at = lseek(out->fd, off_t(offset), whence);
  if (at < 0) {
    if (out->error == 0) {
      out->error = errno;
      out->call = "lseek";
    }
    return AVERROR(errno);
  }
  return at;
}

struct IoDeleter {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
using IoPtr = std::unique_ptr<AVIOContext, IoDeleter>;

IoPtr MakeIo(void* opaque, bool write) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  if (!buffer) return nullptr;
  AVIOContext* io =
      avio_alloc_context(buffer, kIoBufferSize, write ? 1 : 0, opaque, write ? nullptr : ReadInput,
                         write ? WriteOutput : nullptr, write ? SeekOutput : SeekInput);
  if (!io) av_free(buffer);
  return IoPtr(io);
}

struct InputDeleter {
  void operator()(AVFormatContext* s) const { avformat_close_input(&s); }
};
struct OutputDeleter {
  void operator()(AVFormatContext* s) const { avformat_free_context(s); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Where frame chunks may be: the data of each movi list, from the first
// RIFF on through the AVIX parts. A movi list whose size is unset (the one
// being written when the file was cut) reaches to the end of the data, or
// to an idx1 found inside it.
struct Span {
  int64_t begin, end;
};

int64_t MoviEnd(int fd, int64_t begin, int64_t end, const std::stop_token& stop) {
  int chunks = 0;
  for (int64_t pos = begin; pos + 8 <= end;) {
    if (stop.stop_requested() || ++chunks > 4 * kMostChunks) break;
    unsigned char head[8];
    if (!ReadAt(fd, pos, head, sizeof head) || AllZero(head, sizeof head)) break;
    if (std::memcmp(head, "idx1", 4) == 0) return pos;
    const uint32_t size = Le32(head + 4);
    if (size == kUnsetSize) break;
    pos += 8 + int64_t(size) + (size & 1);
  }
  return end;
}

std::vector<Span> MoviSpans(int fd, int64_t dataEnd, const std::stop_token& stop) {
  std::vector<Span> spans;
  int steps = 0;
  for (int64_t riff = 0; riff + 12 <= dataEnd;) {
    unsigned char head[12];
    if (!ReadAt(fd, riff, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0) break;
    const uint32_t riffSize = Le32(head + 4);
    const bool riffSet = riffSize != 0 && riffSize != kUnsetSize;
    const int64_t riffEnd = riffSet ? std::min(riff + 8 + int64_t(riffSize), dataEnd) : dataEnd;
    for (int64_t pos = riff + 12; pos + 12 <= riffEnd;) {
      if (stop.stop_requested() || ++steps > kMostChunks) return spans;
      unsigned char chunk[12];
      if (!ReadAt(fd, pos, chunk, sizeof chunk) || AllZero(chunk, 8)) return spans;
      const uint32_t size = Le32(chunk + 4);
      const bool set = size != kUnsetSize && pos + 8 + int64_t(size) <= riffEnd;
      if (std::memcmp(chunk, "LIST", 4) == 0 && std::memcmp(chunk + 8, "movi", 4) == 0) {
        const int64_t begin = pos + 12;
        spans.push_back({begin, set ? pos + 8 + int64_t(size) : MoviEnd(fd, begin, dataEnd, stop)});
      }
      if (!set) return spans;  // the rest of the file is this chunk
      pos += 8 + int64_t(size) + (size & 1);
    }
    if (!riffSet) break;
    riff += 8 + int64_t(riffSize) + (riffSize & 1);
  }
  return spans;
}

bool IsStreamChunk(const unsigned char* id) {
  const bool digits = id[0] >= '0' && id[0] <= '9' && id[1] >= '0' && id[1] <= '9';
  return digits && (std::memcmp(id + 2, "dc", 2) == 0 || std::memcmp(id + 2, "db", 2) == 0 ||
                    std::memcmp(id + 2, "wb", 2) == 0);
}

// True when the packet came whole out of a frame (or sound) chunk inside a
// movi list: its header names a stream, gives the packet's size, and the
// chunk lies inside the list.
bool FromFrameChunk(int fd, const std::vector<Span>& spans, const AVPacket& packet) {
  if (packet.pos < 0 || packet.size <= 0) return false;
  for (const int64_t header : {packet.pos - 8, packet.pos}) {
    if (header < 0) continue;
    unsigned char head[8];
    if (!ReadAt(fd, header, head, sizeof head)) continue;
    if (!IsStreamChunk(head) || Le32(head + 4) != uint32_t(packet.size)) continue;
    const int64_t end = header + 8 + packet.size;
    for (const Span& span : spans)
      if (header >= span.begin && end <= span.end) return true;
  }
  return false;
}

bool EndsInZeros(const AVPacket& packet) {
  if (size_t(packet.size) < kZeroTail) return false;
  const uint8_t* tail = packet.data + packet.size - kZeroTail;
  return std::all_of(tail, tail + kZeroTail, [](uint8_t b) { return b == 0; });
}

}  // namespace

int64_t DataEnd(int fd, int64_t size, const std::stop_token& stop) {
  int64_t end = 0;
  for (int64_t pos = 0; pos < size;) {
    if (stop.stop_requested()) return size;
    const off_t data = lseek(fd, off_t(pos), SEEK_DATA);
    if (data < 0) return errno == ENXIO ? end : size;
    const off_t hole = lseek(fd, data, SEEK_HOLE);
    if (hole < 0 || hole <= data) return size;
    end = std::min<int64_t>(hole, size);
    pos = hole;
  }
  return end;
}

RebuildResult Rebuild(int fd, int64_t size, int outFd, std::stop_token stop) {
  const QuietLog quiet;
  InputFile input{fd, 0, DataEnd(fd, size, stop), 0, &stop};
  if (stop.stop_requested()) return Result(Code::kStopped);
  const std::vector<Span> spans = MoviSpans(fd, input.size, stop);
  if (stop.stop_requested()) return Result(Code::kStopped);
  if (spans.empty()) return Result(Code::kNothingToKeep, "no movi list");

  IoPtr inIo = MakeIo(&input, false);
  AVFormatContext* rawIn = avformat_alloc_context();
  if (!inIo || !rawIn) {
    avformat_free_context(rawIn);
    return Result(Code::kFailed, "av_malloc: " + ErrnoText(ENOMEM));
  }
  rawIn->pb = inIo.get();
  rawIn->flags |= AVFMT_FLAG_CUSTOM_IO;
  rawIn->interrupt_callback = {Interrupted, &stop};
  // On failure avformat_open_input frees the context itself.
  int err = avformat_open_input(&rawIn, nullptr, av_find_input_format("avi"), nullptr);
  if (stop.stop_requested()) {
    if (err >= 0) avformat_close_input(&rawIn);
    return Result(Code::kStopped);
  }
  if (err < 0) {
    if (input.error != 0) return Result(Code::kFailed, "pread: " + ErrnoText(input.error));
    return Result(Code::kNothingToKeep, "avformat_open_input: " + AvText(err));
  }
  std::unique_ptr<AVFormatContext, InputDeleter> in(rawIn);

  OutputFile output{outFd, 0, ""};
  IoPtr outIo = MakeIo(&output, true);
  AVFormatContext* rawOut = nullptr;
  avformat_alloc_output_context2(&rawOut, nullptr, "avi", nullptr);
  std::unique_ptr<AVFormatContext, OutputDeleter> out(rawOut);
  if (!outIo || !out) return Result(Code::kFailed, "av_malloc: " + ErrnoText(ENOMEM));
  out->pb = outIo.get();

  // Stream copy: each audio or video stream keeps its codec parameters,
  // tag and time base; nothing is decoded.
  std::vector<int> streamMap(in->nb_streams, -1);
  int videoStream = -1;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* from = in->streams[i];
    const AVMediaType type = from->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
    AVStream* to = avformat_new_stream(out.get(), nullptr);
    if (!to || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
      return Result(Code::kFailed, "avformat_new_stream: " + ErrnoText(ENOMEM));
    to->time_base = from->time_base;
    to->avg_frame_rate = from->avg_frame_rate;
    to->r_frame_rate = from->r_frame_rate;
    to->sample_aspect_ratio = from->sample_aspect_ratio;
    streamMap[i] = to->index;
    if (type == AVMEDIA_TYPE_VIDEO && videoStream < 0) videoStream = int(i);
  }
  if (videoStream < 0) return Result(Code::kNothingToKeep, "no video stream");

  auto writeFailure = [&](const char* call, int avError) {
    if (output.error != 0)
      return Result(Code::kFailed, std::string(output.call) + ": " + ErrnoText(output.error));
    return Result(Code::kFailed, std::string(call) + ": " + AvText(avError));
  };
  err = avformat_write_header(out.get(), nullptr);
  if (err < 0) return writeFailure("avformat_write_header", err);

  PacketPtr packet(av_packet_alloc());
  // Each packet is written once the next one is read: the last one is
  // looked at before it is kept.
  PacketPtr pending(av_packet_alloc());
  if (!packet || !pending) return Result(Code::kFailed, "av_packet_alloc: " + ErrnoText(ENOMEM));
  bool hasPending = false;
  int pendingFrom = -1;
  int64_t frames = 0;
  auto writePending = [&]() -> int {
    if (!hasPending) return 0;
    hasPending = false;
    const int to = streamMap[size_t(pendingFrom)];
    av_packet_rescale_ts(pending.get(), in->streams[pendingFrom]->time_base,
                         out->streams[to]->time_base);
    pending->stream_index = to;
    pending->pos = -1;
    if (pendingFrom == videoStream) ++frames;
    const int written = av_write_frame(out.get(), pending.get());
    av_packet_unref(pending.get());
    return written;
  };
  // The demuxer reads chunk after chunk and steps over what it cannot use;
  // it ends where the data does, and a chunk cut short at the end is not
  // returned, so the frames before it stay.
  while ((err = av_read_frame(in.get(), packet.get())) >= 0) {
    if (stop.stop_requested()) {
      av_packet_unref(packet.get());
      return Result(Code::kStopped);
    }
    const int from = packet->stream_index;
    // The chunk the writer was in the middle of: only part of it reached
    // the disk, and a partial frame would decode to a damaged picture.
    const bool keep = !(packet->flags & AV_PKT_FLAG_CORRUPT) && from >= 0 &&
                      from < int(streamMap.size()) && streamMap[size_t(from)] >= 0 &&
                      FromFrameChunk(fd, spans, *packet);
    if (!keep) {
      av_packet_unref(packet.get());
      continue;
    }
    if ((err = writePending()) < 0) return writeFailure("av_write_frame", err);
    av_packet_move_ref(pending.get(), packet.get());
    hasPending = true;
    pendingFrom = from;
  }
  if (stop.stop_requested()) return Result(Code::kStopped);
  // A read error of the disk must not pass for the end of the recording:
  // the frames after it would be lost with the cut file.
  if (input.error != 0) return Result(Code::kFailed, "pread: " + ErrnoText(input.error));
  if (hasPending && pendingFrom == videoStream && EndsInZeros(*pending)) {
    av_packet_unref(pending.get());
    hasPending = false;
  }
  if ((err = writePending()) < 0) return writeFailure("av_write_frame", err);
  if (frames == 0) return Result(Code::kNothingToKeep, "no frame can be read");

  err = av_write_trailer(out.get());
  if (err < 0) return writeFailure("av_write_trailer", err);
  avio_flush(out->pb);
  if (out->pb->error < 0 || output.error != 0) return writeFailure("avio_flush", out->pb->error);
  RebuildResult result = Result(Code::kRebuilt);
  result.frames = frames;
  return result;
}

}  // namespace recordings::avi
