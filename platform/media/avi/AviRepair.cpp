#include "platform/media/avi/AviRepair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "platform/media/avi/AviCheck.h"
#include "platform/media/avi/QuietLog.h"
#include "platform/os/FileLock.h"
#include "platform/os/UniqueFd.h"

namespace media::avi {
namespace {

constexpr int kIoBufferSize = 1 << 16;
constexpr const char* kTemporarySuffix = ".repair";

std::string ErrnoText(int error) { return std::strerror(error); }

std::string AvText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

RepairResult Result(RepairCode code, std::string detail = {}) {
  RepairResult result;
  result.code = code;
  result.detail = std::move(detail);
  return result;
}

// The temporary file, removed unless the repair handed it over.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
  ~TemporaryFile() {
    if (!m_kept) unlink(m_path.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  void Keep() { m_kept = true; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  bool m_kept = false;
};

// Reading the locked file through its descriptor, so the file read is the
// one that was checked even if its name changes meanwhile.
struct InputFile {
  int fd = -1;
  int64_t pos = 0;
  int64_t size = 0;
  int error = 0;  // errno of a failed read
};

int ReadInput(void* opaque, uint8_t* buf, int size) {
  auto* in = static_cast<InputFile*>(opaque);
  for (;;) {
    const ssize_t n = pread(in->fd, buf, size_t(size), off_t(in->pos));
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

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Copies every readable packet of the cut file (open as `fd`) into the
// temporary, completes it and puts it in the file's place.
RepairResult Rebuild(int fd, const struct stat& original, const std::string& path,
                     const std::stop_token& stop) {
  InputFile input{fd, 0, int64_t(original.st_size), 0};
  IoPtr inIo = MakeIo(&input, false);
  AVFormatContext* rawIn = avformat_alloc_context();
  if (!inIo || !rawIn) {
    avformat_free_context(rawIn);
    return Result(RepairCode::kFailed, "av_malloc: " + ErrnoText(ENOMEM));
  }
  rawIn->pb = inIo.get();
  rawIn->flags |= AVFMT_FLAG_CUSTOM_IO;
  // On failure avformat_open_input frees the context itself.
  int err = avformat_open_input(&rawIn, path.c_str(), av_find_input_format("avi"), nullptr);
  if (err < 0) {
    if (input.error != 0) return Result(RepairCode::kFailed, "pread: " + ErrnoText(input.error));
    return Result(RepairCode::kNothingToKeep, "avformat_open_input: " + AvText(err));
  }
  std::unique_ptr<AVFormatContext, InputDeleter> in(rawIn);

  const std::string temporaryPath = RepairTemporaryPath(path);
  os::UniqueFd outFd(
      open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
  if (outFd.Get() < 0)
    return Result(RepairCode::kFailed, "open " + temporaryPath + ": " + ErrnoText(errno));
  TemporaryFile temporary(temporaryPath);

  OutputFile output{outFd.Get(), 0, ""};
  IoPtr outIo = MakeIo(&output, true);
  AVFormatContext* rawOut = nullptr;
  avformat_alloc_output_context2(&rawOut, nullptr, "avi", nullptr);
  std::unique_ptr<AVFormatContext, OutputDeleter> out(rawOut);
  if (!outIo || !out) return Result(RepairCode::kFailed, "av_malloc: " + ErrnoText(ENOMEM));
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
      return Result(RepairCode::kFailed, "avformat_new_stream: " + ErrnoText(ENOMEM));
    to->time_base = from->time_base;
    to->avg_frame_rate = from->avg_frame_rate;
    to->r_frame_rate = from->r_frame_rate;
    to->sample_aspect_ratio = from->sample_aspect_ratio;
    streamMap[i] = to->index;
    if (type == AVMEDIA_TYPE_VIDEO && videoStream < 0) videoStream = int(i);
  }
  if (videoStream < 0) return Result(RepairCode::kNothingToKeep, "no video stream");

  auto writeFailure = [&](const char* call, int avError) {
    if (output.error != 0)
      return Result(RepairCode::kFailed, std::string(output.call) + ": " + ErrnoText(output.error));
    return Result(RepairCode::kFailed, std::string(call) + ": " + AvText(avError));
  };
  err = avformat_write_header(out.get(), nullptr);
  if (err < 0) return writeFailure("avformat_write_header", err);

  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  if (!packet) return Result(RepairCode::kFailed, "av_packet_alloc: " + ErrnoText(ENOMEM));
  int64_t frames = 0;
  // The demuxer reads chunk after chunk and steps over what it cannot use;
  // it ends where the data does, and a chunk cut short at the end is not
  // returned, so the frames before it stay.
  while ((err = av_read_frame(in.get(), packet.get())) >= 0) {
    if (stop.stop_requested()) {
      av_packet_unref(packet.get());
      return Result(RepairCode::kStopped);
    }
    // The chunk the writer was in the middle of: only part of it reached
    // the disk, and a partial frame would decode to a damaged picture.
    if (packet->flags & AV_PKT_FLAG_CORRUPT) {
      av_packet_unref(packet.get());
      continue;
    }
    const int from = packet->stream_index;
    const int to = from < int(streamMap.size()) ? streamMap[size_t(from)] : -1;
    if (to < 0) {
      av_packet_unref(packet.get());
      continue;
    }
    av_packet_rescale_ts(packet.get(), in->streams[from]->time_base, out->streams[to]->time_base);
    packet->stream_index = to;
    packet->pos = -1;
    if (from == videoStream) ++frames;
    err = av_write_frame(out.get(), packet.get());
    av_packet_unref(packet.get());
    if (err < 0) return writeFailure("av_write_frame", err);
  }
  // A read error of the disk must not pass for the end of the recording:
  // the frames after it would be lost with the cut file.
  if (input.error != 0) return Result(RepairCode::kFailed, "pread: " + ErrnoText(input.error));
  if (frames == 0) return Result(RepairCode::kNothingToKeep, "no frame can be read");

  err = av_write_trailer(out.get());
  if (err < 0) return writeFailure("av_write_trailer", err);
  avio_flush(out->pb);
  if (out->pb->error < 0 || output.error != 0) return writeFailure("avio_flush", out->pb->error);

  // The rebuilt file takes the cut one's owner, permissions and times.
  if (fchown(outFd.Get(), original.st_uid, original.st_gid) != 0 && errno != EPERM)
    return Result(RepairCode::kFailed, "fchown: " + ErrnoText(errno));
  if (fchmod(outFd.Get(), original.st_mode & 07777) != 0)
    return Result(RepairCode::kFailed, "fchmod: " + ErrnoText(errno));
  const struct timespec times[2] = {original.st_atim, original.st_mtim};
  if (futimens(outFd.Get(), times) != 0)
    return Result(RepairCode::kFailed, "futimens: " + ErrnoText(errno));
  if (fsync(outFd.Get()) != 0) return Result(RepairCode::kFailed, "fsync: " + ErrnoText(errno));
  if (!outFd.Close()) return Result(RepairCode::kFailed, "close: " + ErrnoText(errno));

  // Only over the very file that was checked and read.
  struct stat now {};
  if (lstat(path.c_str(), &now) != 0 || !SameFile(now, original))
    return Result(RepairCode::kBusy, "replaced while being repaired");
  if (rename(temporaryPath.c_str(), path.c_str()) != 0)
    return Result(RepairCode::kFailed, "rename: " + ErrnoText(errno));
  temporary.Keep();

  RepairResult result = Result(RepairCode::kRepaired);
  result.frames = frames;
  // The rename itself reaches the disk with the folder.
  os::UniqueFd folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0 || fsync(folder.Get()) != 0)
    result.detail = "fsync " + FolderOf(path) + ": " + ErrnoText(errno);
  return result;
}

}  // namespace

std::string RepairTemporaryPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + kTemporarySuffix;
}

bool IsRepairTemporaryName(const std::string& name, std::string* recording) {
  const size_t suffix = std::strlen(kTemporarySuffix);
  if (name.size() <= 1 + suffix || name[0] != '.' ||
      name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0)
    return false;
  if (recording) *recording = name.substr(1, name.size() - 1 - suffix);
  return true;
}

RepairResult RepairRecording(const std::string& path, std::stop_token stop) {
  os::FileLock lock = os::FileLock::Acquire(path);
  if (!lock.Held()) {
    if (lock.Error() == EWOULDBLOCK) return Result(RepairCode::kBusy, "locked");
    return Result(RepairCode::kFailed, "open: " + ErrnoText(lock.Error()));
  }
  // The lock belongs to the file that was opened; the name must still be
  // that file's, or another repair has just put a rebuilt one there.
  struct stat locked {
  }, named{};
  if (fstat(lock.Fd(), &locked) != 0)
    return Result(RepairCode::kFailed, "fstat: " + ErrnoText(errno));
  if (lstat(path.c_str(), &named) != 0 || !SameFile(locked, named))
    return Result(RepairCode::kBusy, "replaced while being opened");
  if (!S_ISREG(locked.st_mode)) return Result(RepairCode::kNotAvi);

  // No repair of this file runs while its lock is held here, so a
  // temporary of one is left over from a repair that was itself cut.
  unlink(RepairTemporaryPath(path).c_str());

  const CheckResult check = CheckRecording(lock.Fd());
  switch (check.state) {
    case RecordingState::kComplete:
      return Result(RepairCode::kComplete);
    case RecordingState::kEmpty:
      return Result(RepairCode::kNothingToKeep, "0 bytes");
    case RecordingState::kNotAvi:
      return Result(RepairCode::kNotAvi);
    case RecordingState::kUnreadable:
      return Result(RepairCode::kFailed, std::string(check.reason) + ": " + ErrnoText(check.error));
    case RecordingState::kCut:
      break;
  }
  const QuietLog quiet;
  return Rebuild(lock.Fd(), locked, path, stop);
}

const char* RepairCodeName(RepairCode code) {
  switch (code) {
    case RepairCode::kRepaired:
      return "repaired";
    case RepairCode::kComplete:
      return "complete";
    case RepairCode::kBusy:
      return "busy";
    case RepairCode::kNothingToKeep:
      return "nothing to keep";
    case RepairCode::kNotAvi:
      return "not an AVI";
    case RepairCode::kFailed:
      return "failed";
    case RepairCode::kStopped:
      return "stopped";
  }
  return "?";
}

}  // namespace media::avi
