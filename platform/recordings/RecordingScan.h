#pragma once
// The start-up look through the recording folders for recordings a crash,
// kill -9 or power loss cut short, and their repair.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/recordings/Repair.h"

namespace recordings {

struct ScanEntry {
  std::string path;
  RepairResult result;
};

// Looks at every `<root>/<format folder>/<day>/<name><extension>` of every
// recording format (regular files, names not starting with '.'), in name
// order, and repairs the cut ones: files a running recording holds locked,
// complete files and files that are not recordings are left as they are.
// Removes the temporaries of interrupted repairs whose recording is gone
// (the others go when their recording is looked at). Day folders and files
// are opened through their parent's descriptor without following links, so
// nothing outside the format folder is read or written. Writes nothing to
// stderr; returns what was found and done, file by file. A stop asked
// through `stop` ends the scan at its next read, leaving every file not
// yet rebuilt as it was.
std::vector<ScanEntry> ScanRecordings(const std::string& root, std::stop_token stop = {});

// ScanRecordings, with one stderr line per repaired file
// ("morvane: repaired <path>: N frames") and per failed repair; returns how
// many were repaired. Shows nothing to the operator, and is meant for a
// worker thread: it may run while the program records into the same
// folders.
int RepairInterruptedRecordings(const std::string& root, std::stop_token stop = {});

// `text` fit for one log line: control characters, DEL and '\' written as
// C escapes (\n, \t, \\, \x7f), so a name cannot start a line of its own;
// other bytes (UTF-8 names) as they are.
std::string LogText(std::string_view text);

}  // namespace recordings
