// The recording's writer and the folders its file goes into.
#include "recorder/RecordingFile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/media/BackgroundVideoWriter.h"
#include "platform/os/FileSystem.h"
#include "platform/recordings/RecordingFormat.h"

std::unique_ptr<cv::VideoWriter> CreateVideoWriter(CRecordingFile& file) {
  // Frames are encoded and written off the window's thread, so a disk that
  // blocks a write never holds up the ticks that keep the recording's pace.
  const char* codec = recordings::Avi().fourcc;
  std::unique_ptr<cv::VideoWriter> writer = media::BackgroundVideoWriter::Open(
      file.m_strPath, cv::VideoWriter::fourcc(codec[0], codec[1], codec[2], codec[3]),
      double(file.m_nFrameRate), cv::Size(file.m_nWidth, file.m_nHeight), true);
  if (!writer) {
    return nullptr;
  }
  // The writer has made the file but keeps its first 256 KiB in memory, so
  // the file stays empty until after this; a repair that looks at it in
  // between leaves an empty file alone and lets go of it at once, which the
  // short wait covers. Without the lock the recording still goes on.
  file.m_lock = recordings::FileLock::Acquire(file.m_strPath, std::chrono::milliseconds(200));
  if (!file.m_lock.Held()) {
    std::fprintf(stderr, "morvane: %s: flock: %s\n", file.m_strPath.c_str(),
                 std::strerror(file.m_lock.Error()));
  }
  return writer;
}

void CreateNestedFolder(const std::string& path) {
  if (os::IsDirectory(path)) {
    return;
  }
  // Every prefix that ends before a '/', then the whole path. The root of
  // an absolute path is the empty prefix, which is never made.
  std::vector<std::string> prefixes;
  std::string running;
  for (const char c : path) {
    if (c == '/') {
      prefixes.push_back(running);
    }
    running += c;
  }
  prefixes.push_back(running);

  for (const std::string& prefix : prefixes) {
    if (!prefix.empty() && !os::PathExists(prefix) && os::CreateDirectory(prefix)) {
      os::SetNormalAttributes(prefix);
    }
  }
}
