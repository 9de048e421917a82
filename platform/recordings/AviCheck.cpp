#include "platform/recordings/AviCheck.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace recordings::avi {
namespace {

constexpr uint32_t kUnsetSize = 0xFFFFFFFF;
// The writer puts a handful of chunks in the first RIFF (hdrl, INFO, JUNK,
// movi, idx1) and one RIFF in every GiB that follows; a file with more than
// this many of either was not written by it.
constexpr int kMostChunks = 1 << 16;

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

bool AllZero(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Reads exactly `size` bytes at `offset`; false (errno set) on an error,
// false with errno 0 when the file ends first.
bool ReadAt(int fd, int64_t offset, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out + done, size - done, off_t(offset + int64_t(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = 0;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

CheckResult Cut(const char* reason) { return {RecordingState::kCut, reason, 0}; }
CheckResult Foreign() { return {RecordingState::kForeign, "", 0}; }
CheckResult Stopped() { return {RecordingState::kStopped, "", 0}; }

CheckResult Unreadable(const char* call) {
  // A read that ran out of file is a cut, not an error of the disk.
  if (errno == 0) return Cut("ends inside a header");
  return {RecordingState::kUnreadable, call, errno};
}

// The chunk following a (possibly odd-sized) chunk: RIFF pads each to an
// even length with a byte its size does not count.
int64_t NextChunk(int64_t start, uint32_t size) { return start + 8 + int64_t(size) + (size & 1); }

}  // namespace

CheckResult Check(int fd, std::stop_token stop) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {RecordingState::kUnreadable, "fstat", errno};
  if (!S_ISREG(st.st_mode)) return Foreign();
  const int64_t fileSize = st.st_size;
  if (fileSize == 0) return {RecordingState::kEmpty, "", 0};

  unsigned char head[12];
  const size_t headBytes = size_t(fileSize < 12 ? fileSize : 12);
  if (!ReadAt(fd, 0, head, headBytes)) return Unreadable("pread");
  if (headBytes < 12) {
    // Only the start of a header reached the disk: the beginning of one of
    // ours, or something else.
    const size_t n = headBytes < 4 ? headBytes : 4;
    if (std::memcmp(head, "RIFF", n) != 0) return Foreign();
    return Cut("ends inside the RIFF header");
  }
  if (!Is(head, "RIFF") || !Is(head + 8, "AVI ")) return Foreign();

  const uint32_t riffSize = Le32(head + 4);
  if (riffSize == 0 || riffSize == kUnsetSize) return Cut("RIFF size unset");
  const int64_t riffEnd = 8 + int64_t(riffSize);
  if (riffEnd > fileSize) return Cut("RIFF size past the end");

  // The first RIFF's own chunks: a handful (hdrl, INFO, JUNK, movi, idx1);
  // movi is stepped over by its size.
  bool sawMovi = false, sawIdx1 = false, sawAvih = false;
  uint32_t totalFrames = 0;
  int64_t moviData = 0;
  int chunks = 0;
  for (int64_t pos = 12; pos + 8 <= riffEnd;) {
    if (stop.stop_requested()) return Stopped();
    if (++chunks > kMostChunks) return Foreign();
    unsigned char chunk[12];
    const size_t want = pos + 12 <= riffEnd ? 12 : 8;
    if (!ReadAt(fd, pos, chunk, want)) return Unreadable("pread");
    if (AllZero(chunk, 8)) return Cut("zeros where a chunk should start");
    const uint32_t size = Le32(chunk + 4);
    if (size == kUnsetSize) return Cut("chunk size unset");
    if (pos + 8 + int64_t(size) > riffEnd) return Cut("chunk past the RIFF end");
    if (want == 12 && Is(chunk, "LIST") && Is(chunk + 8, "hdrl") && size >= 4 + 8 + 20) {
      unsigned char avih[8 + 20];
      if (!ReadAt(fd, pos + 12, avih, sizeof avih)) return Unreadable("pread");
      if (Is(avih, "avih")) {
        sawAvih = true;
        totalFrames = Le32(avih + 8 + 16);  // dwTotalFrames
      }
    } else if (want == 12 && Is(chunk, "LIST") && Is(chunk + 8, "movi")) {
      sawMovi = true;
      moviData = int64_t(size) - 4;
    } else if (Is(chunk, "idx1") && sawMovi) {
      sawIdx1 = true;
    }
    pos = NextChunk(pos, size);
  }
  if (!sawAvih) return Cut("no main header");
  if (!sawMovi) return Cut("no movi list");
  if (!sawIdx1) return Cut("no idx1");
  if (totalFrames == 0 && moviData > 0) return Cut("frame count unset");

  // Past 1 GiB the writer closes the first RIFF (with its idx1) and goes on
  // in "RIFF AVIX" chunks; a cut one has its size unset.
  int parts = 0;
  for (int64_t pos = NextChunk(0, riffSize); pos < fileSize;) {
    if (stop.stop_requested()) return Stopped();
    if (++parts > kMostChunks) return Foreign();
    unsigned char next[12];
    const int64_t left = fileSize - pos;
    if (left < 12) {
      const size_t n = size_t(left < 4 ? left : 4);
      if (!ReadAt(fd, pos, next, n)) return Unreadable("pread");
      if (std::memcmp(next, "RIFF", n) == 0) return Cut("ends inside a RIFF header");
      break;
    }
    if (!ReadAt(fd, pos, next, 12)) return Unreadable("pread");
    // Bytes after the last RIFF that start no other one are no part of
    // the recording; they make it neither cut nor ours to rewrite.
    if (!Is(next, "RIFF")) break;
    const uint32_t size = Le32(next + 4);
    if (size == 0 || size == kUnsetSize) return Cut("AVIX size unset");
    if (pos + 8 + int64_t(size) > fileSize) return Cut("AVIX size past the end");
    pos = NextChunk(pos, size);
  }
  return {RecordingState::kComplete, "", 0};
}

}  // namespace recordings::avi
