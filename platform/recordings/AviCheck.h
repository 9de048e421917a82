#pragma once
// Tells an AVI recording its writer completed from one it never finished (a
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
//
// The walk goes from chunk to chunk by their sizes and never past the
// file's real end; zeros where a chunk should start (a hole, or what a
// file system leaves after a crash) end it as damage, so no stretch of
// zeros is ever stepped through.

#include <stop_token>

#include "platform/recordings/RecordingFormat.h"

namespace recordings::avi {

CheckResult Check(int fd, std::stop_token stop = {});

}  // namespace recordings::avi
