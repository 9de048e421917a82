#pragma once
// Rebuilds an AVI its writer never finished, without re-encoding: every
// whole frame chunk of its movi lists (the first RIFF's and every AVIX
// part's) is copied, in order, into a new AVI with its sizes, frame counts
// and index written.
//
// Only frame chunks are kept: nothing from an index (idx1 entries look like
// small frame chunks to a demuxer that has lost its place), no chunk cut
// short, and not a last frame whose end is zeros (what a file system may
// leave after a crash in place of the data the writer had not written
// yet). The read ends where the file's data does: a hole at its end is not
// read through. Every read looks at the stop request, libavformat's own
// included.

#include <cstdint>
#include <stop_token>

#include "platform/recordings/RecordingFormat.h"

namespace recordings::avi {

RebuildResult Rebuild(int in, int64_t size, int out, std::stop_token stop = {});

// Where the file's data ends: the start of the hole it ends in, or `size`
// when it ends in data or the file system cannot tell.
int64_t DataEnd(int fd, int64_t size, const std::stop_token& stop = {});

}  // namespace recordings::avi
