#pragma once
// Rebuilds a recording its writer never finished, in place and without
// re-encoding: every packet that can still be read is copied, in order,
// into a new AVI with its sizes, frame counts and index written, which then
// replaces the cut file.
//
// The cut file is only replaced once the rebuilt one is complete and on
// disk (written to a temporary beside it, fsync'ed, renamed over it, the
// folder fsync'ed), so a crash during the repair leaves the cut file as it
// was. A file whose lock a running recording holds is not touched, nor is a
// complete one, one that is not an AVI, or one with no frame to keep.

#include <cstdint>
#include <stop_token>
#include <string>

namespace media::avi {

enum class RepairCode {
  kRepaired,       // rebuilt and in place of the cut file
  kComplete,       // already complete: left byte for byte as it was
  kBusy,           // locked by a running recording, or replaced meanwhile: not touched
  kNothingToKeep,  // no frame can be read from it (0 bytes, cut inside its headers): left as is
  kNotAvi,         // not an AVI: left as it is
  kFailed,         // the rebuild failed (read or write error, no space): the cut file is kept
  kStopped,        // asked to stop before the rebuild was done: the cut file is kept
};

struct RepairResult {
  RepairCode code = RepairCode::kFailed;
  int64_t frames = 0;  // video frames in the rebuilt file
  // What went wrong, as "call: reason", for kFailed and kNothingToKeep;
  // for kRepaired a note when the folder could not be synced afterwards.
  std::string detail;
};

// Takes the file's lock (without waiting), checks it, and rebuilds it when
// it was cut. A temporary that an interrupted repair of this file left
// behind is removed first. Safe on any thread, alongside a recording. A
// stop asked through `stop` ends a rebuild within a packet, leaving the cut
// file as it was.
RepairResult RepairRecording(const std::string& path, std::stop_token stop = {});

// The temporary a repair of `path` writes to, in the same folder: its name
// starts with '.' and ends in ".repair", so it is never taken for a
// recording.
std::string RepairTemporaryPath(const std::string& path);

// True for a name RepairTemporaryPath gives; sets `recording` to the name
// of the recording it belongs to.
bool IsRepairTemporaryName(const std::string& name, std::string* recording);

const char* RepairCodeName(RepairCode code);

}  // namespace media::avi
