#pragma once
// A short recording made once per test program with the recorder's writer
// settings (OpenCV's FFmpeg writer, XVID, 640x480, 25 frames a second), the
// image of it that a kill -9 leaves on disk, and the means to damage copies
// of it as a crash or power loss would.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "os/TempDir.h"
#include "platform/media/FrameCode.h"
#include "platform/media/virtual/TestPattern.h"

namespace sample {

using Bytes = std::vector<unsigned char>;

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t Le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

inline void SetLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

inline bool Is(const Bytes& b, size_t at, const char* fourcc) {
  return at + 4 <= b.size() && std::memcmp(b.data() + at, fourcc, 4) == 0;
}

// Where things are in a complete single-RIFF recording.
struct Layout {
  size_t avih = 0;             // the "avih" chunk
  size_t strh = 0;             // the first "strh" chunk
  size_t movi = 0;             // the "LIST" of the movi list
  size_t idx1 = 0;             // the "idx1" chunk
  std::vector<size_t> frames;  // each "00dc" chunk, in order
};

inline Layout Parse(const Bytes& b) {
  Layout l;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Le32(b, at + 4);
    if (Is(b, at, "LIST") && Is(b, at + 8, "hdrl")) {
      l.avih = at + 12;
      for (size_t in = at + 12; in + 8 <= at + 8 + size;) {
        const uint32_t s = Le32(b, in + 4);
        if (Is(b, in, "LIST") && Is(b, in + 8, "strl") && l.strh == 0) l.strh = in + 12;
        in += 8 + s + (s & 1);
      }
    } else if (Is(b, at, "LIST") && Is(b, at + 8, "movi")) {
      l.movi = at;
      for (size_t c = at + 12; c + 8 <= at + 8 + size;) {
        const uint32_t s = Le32(b, c + 4);
        if (Is(b, c, "00dc")) l.frames.push_back(c);
        c += 8 + s + (s & 1);
      }
    } else if (Is(b, at, "idx1")) {
      l.idx1 = at;
    }
    at += 8 + size + (size & 1);
  }
  return l;
}

struct Recording {
  static constexpr int kFrames = 300;
  TempDir dir;
  Bytes complete;    // the file once the writer was released
  Bytes killed;      // what was on disk while the writer still held frames
  Layout layout;     // of `complete`
  int killedFrames;  // whole frames in `killed`
};

// Records kFrames test-pattern frames once; the kill -9 image is the file
// as the kernel has it just before the writer is released, since that is
// all that outlives a process killed at that moment.
inline const Recording& Get() {
  static Recording* recording = [] {
    auto* r = new Recording;
    const std::string path = r->dir / "sample.avi";
    cv::VideoWriter writer;
    writer.open(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), 25.0,
                cv::Size(640, 480), true);
    if (!writer.isOpened()) return r;
    cv::Mat frame(480, 640, CV_8UC3);
    for (int i = 0; i < Recording::kFrames; ++i) {
      media::DrawTestPattern(frame, uint32_t(i));
      writer.write(frame);
    }
    r->killed = ReadBytes(path);
    writer.release();
    r->complete = ReadBytes(path);
    r->layout = Parse(r->complete);
    int whole = 0;
    for (const size_t at : r->layout.frames)
      if (at + 8 + Le32(r->complete, at + 4) <= r->killed.size()) ++whole;
    r->killedFrames = whole;
    return r;
  }();
  return *recording;
}

// The virtual camera's frame numbers, read back with OpenCV's reader;
// -1 for a frame whose number cannot be read.
inline std::vector<long long> FrameCodes(const std::string& path) {
  std::vector<long long> codes;
  cv::VideoCapture capture(path, cv::CAP_FFMPEG);
  cv::Mat frame;
  while (capture.isOpened() && capture.read(frame)) codes.push_back(media::ReadFrameCode(frame));
  return codes;
}

inline std::vector<long long> FirstCodes(int count) {
  std::vector<long long> codes;
  for (int i = 0; i < count; ++i) codes.push_back(i);
  return codes;
}

}  // namespace sample
