#pragma once
// Reads a recording back the way a player would: what its headers say
// (frame count, duration, whether it is indexed) and, when asked, how many
// frames its packets decode to. For benchmarks and tests.

#include <cstdint>
#include <string>

namespace recordings {

struct ProbeResult {
  bool opened = false;
  int64_t headerFrames = 0;    // the video stream's frame count from its headers
  double durationSeconds = 0;  // the file's duration from its headers, 0 when unknown
  bool indexed = false;        // the demuxer found an index to seek by
  int64_t packets = 0;         // video packets read
  int64_t decodedFrames = 0;   // frames the decoder gave (with decode)
};

ProbeResult ProbeRecording(const std::string& path, bool decode);

}  // namespace recordings
