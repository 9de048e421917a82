/*
 * Holds the one recording format, AVI with its own check and rebuild functions, and lists it for
 * the scan. It finds a file's format from its name's extension, and builds day folder and file
 * names from a recording time. Callers use these names to place new recordings and to find old
 * ones.
 */
#include "platform/recordings/RecordingFormat.h"

#include <cstdio>
#include <string_view>

#include "platform/recordings/AviCheck.h"
#include "platform/recordings/AviRebuild.h"

namespace recordings {
namespace {

constexpr Format kAvi{"AVI", ".avi", "XVID", avi::Check, avi::Rebuild};
constexpr const Format* kFormats[] = {&kAvi};

}  // namespace

const Format& Avi() { return kAvi; }

std::span<const Format* const> Formats() { return kFormats; }

const Format* FormatOfName(const std::string& name) {
  for (const Format* format : kFormats) {
    const std::string_view extension = format->extension;
    // The name must be longer than the extension, so ".avi" alone matches no format but "a.avi"
    // does.
    if (name.size() > extension.size() && name.ends_with(extension)) return format;
  }
  return nullptr;
}

const char* StateName(RecordingState state) {
  switch (state) {
    case RecordingState::kComplete:
      return "complete";
    case RecordingState::kCut:
      return "cut";
    case RecordingState::kEmpty:
      return "empty";
    case RecordingState::kForeign:
      return "not a recording";
    case RecordingState::kUnreadable:
      return "unreadable";
    case RecordingState::kStopped:
      return "stopped";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

RecordingTime RecordingTimeOf(const std::tm* local) {
  RecordingTime time;
  if (local) {
    // A null `local` leaves the unknown time: year, month and day 0, the rest -1.
    time.year = local->tm_year + 1900;
    time.month = local->tm_mon + 1;
    time.day = local->tm_mday;
    time.hour = local->tm_hour;
    time.minute = local->tm_min;
    time.second = local->tm_sec;
  }
  return time;
}

std::string RecordingsFolder(const std::string& root, const Format& format) {
  return root + "/" + format.folder;
}

std::string DayFolder(const std::string& root, const RecordingTime& time, const Format& format) {
  char date[48];
  std::snprintf(date, sizeof date, "%04d_%02d_%02d", time.year, time.month, time.day);
  return RecordingsFolder(root, format) + "/" + date;
}

std::string RecordingPath(const std::string& folder, const RecordingTime& time,
                          const std::function<bool(const std::string&)>& taken,
                          const Format& format) {
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  std::string path = folder + "/" + stamp + format.extension;
  // The loop starts at 2, so the names go stamp.avi, stamp_2.avi, stamp_3.avi, until `taken`
  // returns false. If `taken` never returns false, the loop never ends.
  for (int n = 2; taken(path); ++n)
    path = folder + "/" + stamp + "_" + std::to_string(n) + format.extension;
  return path;
}

}  // namespace recordings
