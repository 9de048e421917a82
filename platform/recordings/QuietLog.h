#pragma once
// Keeps FFmpeg's own log lines of one thread's work off stderr: reading a
// cut recording makes the demuxer and decoder complain about the very damage
// that is being dealt with, and support gets one line per file instead.

namespace recordings {

// While one exists, FFmpeg messages logged on the creating thread are
// dropped; those of other threads (the recording's writer) pass as before.
class QuietLog {
 public:
  QuietLog();
  ~QuietLog();
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  bool m_wasQuiet;
};

}  // namespace recordings
