#pragma once
// Timing of the camera thread's stages, for benchmarks to read in-process
// without an external tool. Collected only while enabled: otherwise each
// frame pays one relaxed atomic load per stage and reads no clock.
//
//   media::EnableCameraThreadStats(true);
//   ... run the camera ...
//   const media::CameraThreadCounters c = media::CameraThreadStats();
//   double convertMs = c.convertNs / 1e6 / c.framesConverted;
//
// The counters are process-wide sums over every camera streaming while
// enabled; Reset starts them again from zero.

#include <cstdint>

namespace media {

struct CameraThreadCounters {
  // Frames a device handed to its capture graph, and the nanoseconds from
  // that hand-over (the buffer just dequeued) until the graph was done with
  // the frame: converted and held by the grabber.
  uint64_t framesDelivered = 0;
  uint64_t deliverNs = 0;
  // Conversions into an RGB24 sample on the camera thread, and their
  // nanoseconds (failed ones included in the time).
  uint64_t framesConverted = 0;
  uint64_t conversionsFailed = 0;
  uint64_t convertNs = 0;
  // Frames dropped because every sample buffer was held.
  uint64_t noFreeBuffer = 0;
};

void EnableCameraThreadStats(bool enabled);
CameraThreadCounters CameraThreadStats();
void ResetCameraThreadStats();

// For the camera thread's stages.
namespace stats {
bool Enabled();
uint64_t NowNs();  // a monotonic clock
void AddDelivery(uint64_t ns);
void AddConversion(uint64_t ns, bool converted);
void AddNoFreeBuffer();
}  // namespace stats

}  // namespace media
