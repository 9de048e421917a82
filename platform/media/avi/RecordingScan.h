#pragma once
// The start-up look through the recording folders for recordings a crash,
// kill -9 or power loss cut short, and their repair.

#include <stop_token>
#include <string>
#include <vector>

#include "platform/media/avi/AviRepair.h"

namespace media::avi {

struct ScanEntry {
  std::string path;
  RepairResult result;
};

// Looks at every `<root>/AVI/<folder>/<name>.avi` (regular files, names not
// starting with '.'), in name order, and repairs the cut ones: files a
// running recording holds locked, complete files and files that are not
// AVIs are left as they are. Removes the temporaries of interrupted repairs
// whose recording is gone (the others go when their recording is looked
// at). Writes nothing; returns what was found and done, file by file.
// A stop asked through `stop` ends the scan at once (a rebuild under way
// within a packet), leaving every file not yet rebuilt as it was.
std::vector<ScanEntry> ScanRecordings(const std::string& root, std::stop_token stop = {});

// ScanRecordings, with one stderr line per repaired file
// ("morvane: repaired <path>: N frames") and per failed repair; returns how
// many were repaired. Shows nothing to the operator, and is meant for a
// worker thread: it may run while the program records into the same
// folders.
int RepairInterruptedRecordings(const std::string& root, std::stop_token stop = {});

}  // namespace media::avi
