#pragma once
// What a recording is on disk: the container its writer makes, the folder
// the recordings of that container go in, their file extension and codec,
// and the two things the start-up scan asks of a file of that kind: is it
// complete, and what can be rebuilt from it when it is not. Everything else
// (the scan, the lock, the temporary and the replacement of a cut file) is
// the same for every container, so a second one is one more definition.

#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

namespace recordings {

enum class RecordingState {
  kComplete,    // closed by its writer
  kCut,         // its writer never finished it
  kEmpty,       // 0 bytes
  kForeign,     // something else under a recording's name
  kUnreadable,  // could not be read; `error` says why
  kStopped,     // the check was asked to stop before it was done
};

struct CheckResult {
  RecordingState state = RecordingState::kUnreadable;
  // Why the file counts as cut (or could not be read), for support lines.
  const char* reason = "";
  int error = 0;  // errno when kUnreadable
};

// What a rebuild wrote into the new file.
struct RebuildResult {
  enum class Code { kRebuilt, kNothingToKeep, kFailed, kStopped };
  Code code = Code::kFailed;
  int64_t frames = 0;  // video frames written
  std::string detail;  // "call: reason" when not kRebuilt
};

struct Format {
  const char* folder;     // below the recording root: "<root>/<folder>/<day>/<name>"
  const char* extension;  // with its dot
  char fourcc[5];         // the writer's video codec
  // Reads the open file (with pread, so its offset is untouched) and tells
  // its state; looks at `stop` in every loop.
  CheckResult (*check)(int fd, std::stop_token stop);
  // Copies what can be read of the cut file `in` (`size` bytes) into the
  // empty file `out`, complete; looks at `stop` in every loop.
  RebuildResult (*rebuild)(int in, int64_t size, int out, std::stop_token stop);
};

// The recorder's own: XVID in AVI, under "AVI".
const Format& Avi();

// Every format the scan looks for, the recorder's own first.
std::span<const Format* const> Formats();

// The format whose extension `name` ends in (and is more than); null for none.
const Format* FormatOfName(const std::string& name);

const char* StateName(RecordingState state);

// The moment a recording starts, as its folder and file are named; the
// unknown time (a clock that could not be read) names them 0000_00_00 and
// 00000000-1-1-1.
struct RecordingTime {
  int year = 0, month = 0, day = 0;
  int hour = -1, minute = -1, second = -1;
};
RecordingTime RecordingTimeOf(const std::tm* local);

// "<root>/AVI", where the recordings' day folders are.
std::string RecordingsFolder(const std::string& root, const Format& format = Avi());

// "<root>/AVI/YYYY_MM_DD" for the day of `time`.
std::string DayFolder(const std::string& root, const RecordingTime& time,
                      const Format& format = Avi());

// "<folder>/YYYYMMDDhhmmss.avi", or with "_2", "_3" ... before the
// extension while `taken` says the name is in use: a second recording
// within one second gets a name of its own.
std::string RecordingPath(const std::string& folder, const RecordingTime& time,
                          const std::function<bool(const std::string&)>& taken,
                          const Format& format = Avi());

}  // namespace recordings
