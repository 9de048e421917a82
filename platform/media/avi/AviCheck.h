#pragma once
// Tells a recording its writer completed from one it never finished (a
// crash, kill -9 or power loss), from the RIFF headers and the file's end
// alone: nothing is decoded, and a recording of any length costs a few
// small reads.
//
// The writer leaves its sizes unset (0xFFFFFFFF) and the frame counts at 0
// until it closes the file, and writes the index (idx1) last; so a file is
// complete when every RIFF chunk has its size and ends inside the file, the
// first one holds its movi list and an idx1 after it, and the main header
// counts the frames the movi list holds. Files past 1 GiB go on in further
// "RIFF AVIX" chunks (OpenDML), each of which must be closed too.

#include <string>

namespace media::avi {

enum class RecordingState {
  kComplete,    // closed by its writer
  kCut,         // an AVI its writer never finished
  kEmpty,       // 0 bytes
  kNotAvi,      // something else under a recording's name
  kUnreadable,  // could not be read; `error` says why
};

struct CheckResult {
  RecordingState state = RecordingState::kUnreadable;
  // Why the file counts as cut (or could not be read), for support lines.
  const char* reason = "";
  int error = 0;  // errno when kUnreadable
};

// Reads the open file with pread(), so the descriptor's offset is untouched.
CheckResult CheckRecording(int fd);
CheckResult CheckRecording(const std::string& path);

const char* StateName(RecordingState state);

}  // namespace media::avi
