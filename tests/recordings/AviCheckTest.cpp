// The check that tells complete recordings from cut ones by their RIFF
// headers: hand-made layouts for each way a file can be left, then the
// writer's own files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <stop_token>
#include <string>
#include <vector>

#include "SampleRecording.h"
#include "platform/recordings/AviCheck.h"
#include "platform/recordings/Repair.h"

namespace {

using recordings::CheckRecording;
using recordings::RecordingState;
using sample::Bytes;

Bytes Chunk(const char* fourcc, const Bytes& payload) {
  Bytes b(fourcc, fourcc + 4);
  b.resize(8);
  sample::SetLe32(b, 4, uint32_t(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  if (payload.size() & 1) b.push_back(0);
  return b;
}

Bytes List(const char* outer, const char* type, const std::vector<Bytes>& children) {
  Bytes payload(type, type + 4);
  for (const Bytes& c : children) payload.insert(payload.end(), c.begin(), c.end());
  return Chunk(outer, payload);
}

Bytes Avih(uint32_t totalFrames) {
  Bytes b(56, 0);
  sample::SetLe32(b, 16, totalFrames);
  return Chunk("avih", b);
}

Bytes Frames(int count) {
  std::vector<Bytes> frames;
  for (int i = 0; i < count; ++i) frames.push_back(Chunk("00dc", Bytes(11, uint8_t(i))));
  return List("LIST", "movi", frames);
}

Bytes Idx1(int count) { return Chunk("idx1", Bytes(size_t(16 * count), 0)); }

// A closed single-RIFF file, or its first RIFF once the writer went past
// 1 GiB and closed it.
Bytes Complete(int frames = 3, uint32_t total = 3, bool withIdx1 = true) {
  std::vector<Bytes> parts = {List("LIST", "hdrl", {Avih(total)}), Chunk("JUNK", Bytes(8, 0)),
                              Frames(frames)};
  if (withIdx1) parts.push_back(Idx1(frames));
  return List("RIFF", "AVI ", parts);
}

Bytes Avix(int frames) { return List("RIFF", "AVIX", {Frames(frames)}); }

Bytes Join(std::vector<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes WithLe32(Bytes b, size_t at, uint32_t value) {
  sample::SetLe32(b, at, value);
  return b;
}

Bytes Truncated(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

size_t Find(const Bytes& b, const char* fourcc, size_t from = 0) {
  for (size_t at = from; at + 4 <= b.size(); ++at)
    if (sample::Is(b, at, fourcc)) return at;
  ADD_FAILURE() << "no " << fourcc;
  return 0;
}

class AviCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }

  RecordingState StateOf(const Bytes& bytes, std::string* reason = nullptr) {
    const std::string path = dir / "file.avi";
    sample::WriteBytes(path, bytes);
    const auto result = CheckRecording(path);
    if (reason) *reason = result.reason;
    return result.state;
  }

  TempDir dir;
};

TEST_F(AviCheckTest, TellsEachLayoutApart) {
  const Bytes complete = Complete();
  const size_t moviSize = Find(complete, "movi") - 4;
  const Bytes odml = Join({Complete(), Avix(2)});
  const size_t avixSize = Complete().size() + 4;

  struct Case {
    const char* name;
    Bytes bytes;
    RecordingState state;
  };
  const Case cases[] = {
      {"complete", complete, RecordingState::kComplete},
      {"complete, no frames", Complete(0, 0), RecordingState::kComplete},
      {"complete, then bytes that start no RIFF", Join({complete, Bytes{'x', 'y', 'z'}}),
       RecordingState::kComplete},
      {"complete past 1 GiB (AVIX closed)", odml, RecordingState::kComplete},
      {"RIFF size unset", WithLe32(complete, 4, 0xFFFFFFFF), RecordingState::kCut},
      {"RIFF size zero", WithLe32(complete, 4, 0), RecordingState::kCut},
      {"RIFF size past the end", Truncated(complete, 20), RecordingState::kCut},
      {"movi size unset", WithLe32(complete, moviSize, 0xFFFFFFFF), RecordingState::kCut},
      {"no idx1", Complete(3, 3, false), RecordingState::kCut},
      {"frame count unset", Complete(3, 0), RecordingState::kCut},
      {"AVIX size unset", WithLe32(odml, avixSize, 0xFFFFFFFF), RecordingState::kCut},
      {"AVIX past the end", Truncated(odml, 5), RecordingState::kCut},
      {"cut inside the AVIX header", Join({complete, Bytes{'R', 'I', 'F'}}), RecordingState::kCut},
      {"cut inside the RIFF header", Bytes{'R', 'I'}, RecordingState::kCut},
      {"0 bytes", Bytes{}, RecordingState::kEmpty},
      {"two bytes of text", Bytes{'h', 'i'}, RecordingState::kForeign},
      {"text", Bytes(4000, 'a'), RecordingState::kForeign},
      {"RIFF WAVE", List("RIFF", "WAVE", {Chunk("fmt ", Bytes(16, 0))}), RecordingState::kForeign},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reason;
    EXPECT_EQ(StateOf(c.bytes, &reason), c.state) << reason;
    if (c.state == RecordingState::kCut) {
      EXPECT_STRNE(reason.c_str(), "");
    }
  }
}

TEST_F(AviCheckTest, KnowsTheWritersOwnFiles) {
  const sample::Recording& r = sample::Get();
  ASSERT_FALSE(r.complete.empty()) << "no XVID writer";
  EXPECT_EQ(StateOf(r.complete), RecordingState::kComplete);
  // The writer sets nothing in the headers before it closes the file.
  std::string reason;
  EXPECT_EQ(StateOf(r.killed, &reason), RecordingState::kCut);
  EXPECT_STREQ(reason.c_str(), "RIFF size unset");
}

TEST_F(AviCheckTest, ReportsAFileItCannotRead) {
  const auto missing = CheckRecording(dir / "missing.avi");
  EXPECT_EQ(missing.state, RecordingState::kUnreadable);
  EXPECT_EQ(missing.error, ENOENT);

  // Anything but a regular file is no recording, told from the descriptor.
  const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(recordings::avi::Check(fd).state, RecordingState::kForeign);
  close(fd);
}

// A size that claims gigabytes, over a hole or over a file of tiny chunks,
// costs a few reads: the walk never steps through zeros, and a file no
// writer of ours could have made is left alone once its chunks outnumber
// what one ever writes. Each answer comes without reading the claimed size.
TEST_F(AviCheckTest, HostileSizesCostAFewReads) {
  const std::string path = dir / "hostile.avi";
  {
    // 4 GiB claimed and apparent, a few bytes on disk.
    Bytes head = WithLe32(Complete(), 4, 0xFFFFFFF0u - 8);
    head.resize(head.size() - 100);  // the idx1 and the end give way to the hole
    sample::WriteBytes(path, head);
    ASSERT_EQ(truncate(path.c_str(), off_t(0xFFFFFFF0u)), 0);
    std::string reason;
    const auto result = CheckRecording(path);
    EXPECT_EQ(result.state, RecordingState::kCut);
    EXPECT_STREQ(result.reason, "zeros where a chunk should start");
  }
  {
    Bytes tiny = List("RIFF", "AVI ", {});
    for (int i = 0; i < 70000; ++i) {
      const Bytes junk = Chunk("JUNK", {});
      tiny.insert(tiny.end(), junk.begin(), junk.end());
    }
    tiny = WithLe32(tiny, 4, uint32_t(tiny.size() - 8));
    EXPECT_EQ(StateOf(tiny), RecordingState::kForeign);
  }
  {
    // Asked to stop, the check ends at its next step.
    std::stop_source stop;
    stop.request_stop();
    sample::WriteBytes(path, Complete());
    EXPECT_EQ(CheckRecording(path, stop.get_token()).state, RecordingState::kStopped);
  }
}

}  // namespace
