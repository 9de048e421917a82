#pragma once
// Rebuilds a recording its writer never finished, in place and without
// re-encoding, through its format's rebuild: every whole frame that can
// still be read is copied into a new file with its sizes, frame counts and
// index written, which then replaces the cut file.
//
// The cut file is only replaced once the rebuilt one is complete and on
// disk (written to a temporary beside it, fsync'ed, renamed over it, the
// folder fsync'ed), so a crash during the repair leaves the cut file as it
// was. A file whose lock a running recording holds is not touched, nor is a
// complete one, one that is not a recording, or one with no frame to keep.
// Nothing but a regular file is ever opened for the repair, and a symlink
// is never followed: the open itself refuses both, so a name that is
// swapped for a FIFO, a device or a link after it was looked at is refused
// too, without blocking.

#include <cstdint>
#include <stop_token>
#include <string>

#include "platform/recordings/RecordingFormat.h"

namespace recordings {

enum class RepairCode {
  kRepaired,       // rebuilt and in place of the cut file
  kComplete,       // already complete: left byte for byte as it was
  kBusy,           // locked by a running recording, or replaced meanwhile: not touched
  kNothingToKeep,  // no frame can be read from it (0 bytes, cut inside its headers): left as is
  kForeign,        // not a recording (another kind of file, or not a regular file): left as it is
  kFailed,         // the rebuild failed (read or write error, no space): the cut file is kept
  kStopped,        // asked to stop before the rebuild was done: the cut file is kept
};

struct RepairResult {
  RepairCode code = RepairCode::kFailed;
  int64_t frames = 0;  // video frames in the rebuilt file
  // What went wrong, as "call: reason", for kFailed and kNothingToKeep;
  // for kRepaired a note when the owner could not be kept or the folder
  // could not be synced afterwards.
  std::string detail;
};

// Takes the file's lock (without waiting), checks it, and rebuilds it when
// it was cut. A temporary that an interrupted repair of this file left
// behind is removed first. Safe on any thread, alongside a recording. A
// stop asked through `stop` ends the check or the rebuild at its next
// read, leaving the cut file as it was.
RepairResult RepairRecording(const std::string& path, std::stop_token stop = {});

// The same for the file `name` (no '/') in the open folder `folder`, in
// the format `format`: every call goes through the folder's descriptor, so
// the folder cannot be swapped for a link meanwhile.
RepairResult RepairRecordingAt(int folder, const std::string& name, const Format& format,
                               std::stop_token stop = {});

// The state of the recording at `path`, in the format its name gives (the
// recorder's own for other names); opened as the repair opens it.
CheckResult CheckRecording(const std::string& path, std::stop_token stop = {});

// The temporary a repair of `path` writes to, in the same folder: its name
// starts with '.' and ends in ".repair", so it is never taken for a
// recording.
std::string RepairTemporaryPath(const std::string& path);

// True for a name RepairTemporaryPath gives; sets `recording` to the name
// of the recording it belongs to.
bool IsRepairTemporaryName(const std::string& name, std::string* recording);

const char* RepairCodeName(RepairCode code);

}  // namespace recordings
