// The repair of cut recordings on a table of files made from one real
// recording: what comes out must be indexed, play every frame that was whole
// on disk, in order, and anything the repair must not change stays byte for
// byte as it was.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleRecording.h"
#include "platform/recordings/Repair.h"
#include "platform/recordings/AviProbe.h"
#include "platform/recordings/Repair.h"
#include "platform/recordings/FileLock.h"

namespace {

using namespace recordings;
using sample::Bytes;

constexpr int kFrames = sample::Recording::kFrames;

struct Variant {
  const char* name;
  Bytes bytes;
  RepairCode code;
  int frames;  // frames the repaired file must hold (kRepaired only)
};

std::vector<Variant> Variants(const sample::Recording& r) {
  const Bytes& full = r.complete;
  const sample::Layout& l = r.layout;
  std::vector<Variant> v;

  v.push_back({"as kill -9 leaves it", r.killed, RepairCode::kRepaired, r.killedFrames});

  // Cut a little way into the data of frame 200, as a power loss may.
  Bytes midChunk(full.begin(), full.begin() + long(l.frames[200] + 8 + 100));
  v.push_back({"cut in the middle of a chunk", midChunk, RepairCode::kRepaired, 200});

  // Everything but the index, with the RIFF size telling the truth.
  Bytes noIdx1(full.begin(), full.begin() + long(l.idx1));
  sample::SetLe32(noIdx1, 4, uint32_t(noIdx1.size() - 8));
  v.push_back({"no idx1", noIdx1, RepairCode::kRepaired, kFrames});

  // The index is there but every size and count is as the writer first
  // wrote it.
  Bytes unset = full;
  sample::SetLe32(unset, 4, 0xFFFFFFFF);           // RIFF
  sample::SetLe32(unset, l.movi + 4, 0xFFFFFFFF);  // movi
  sample::SetLe32(unset, l.avih + 8 + 16, 0);      // avih dwTotalFrames
  sample::SetLe32(unset, l.strh + 8 + 32, 0);      // strh dwLength
  v.push_back({"header sizes unset", unset, RepairCode::kRepaired, kFrames});

  Bytes headersOnly(full.begin(), full.begin() + long(l.movi + 12));
  v.push_back({"cut before its first frame", headersOnly, RepairCode::kNothingToKeep, 0});
  v.push_back({"0 bytes", Bytes{}, RepairCode::kNothingToKeep, 0});
  Bytes junk(70000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 7919 >> 3);
  v.push_back({"junk named .avi", junk, RepairCode::kForeign, 0});
  v.push_back({"complete", full, RepairCode::kComplete, 0});
  return v;
}

class AviRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    ASSERT_FALSE(sample::Get().complete.empty()) << "no XVID writer";
  }

  // The folder holds nothing but `keep` (no temporary left behind).
  void ExpectOnly(const std::string& folder, const std::vector<std::string>& keep) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, keep);
  }

  TempDir dir;
};

TEST_F(AviRepairTest, RebuildsCutFilesAndLeavesTheRestAsTheyWere) {
  for (const Variant& v : Variants(sample::Get())) {
    SCOPED_TRACE(v.name);
    const std::string path = dir / "20240102030405.avi";
    sample::WriteBytes(path, v.bytes);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    const RepairResult result = RepairRecording(path);
    EXPECT_EQ(result.code, v.code) << RepairCodeName(result.code) << ": " << result.detail;
    ExpectOnly(dir.path(), {"20240102030405.avi"});

    if (v.code != RepairCode::kRepaired) {
      EXPECT_EQ(sample::ReadBytes(path), v.bytes);
      continue;
    }
    EXPECT_EQ(result.frames, v.frames);
    EXPECT_EQ(CheckRecording(path).state, RecordingState::kComplete);

    // What a player relying on the headers and the index sees.
    const ProbeResult probe = ProbeRecording(path, true);
    ASSERT_TRUE(probe.opened);
    EXPECT_TRUE(probe.indexed);
    EXPECT_EQ(probe.headerFrames, v.frames);
    EXPECT_NEAR(probe.durationSeconds, v.frames / 25.0, 0.05);
    EXPECT_EQ(probe.packets, v.frames);
    EXPECT_EQ(probe.decodedFrames, v.frames);
    // The very frames that were whole, in order: none lost, none damaged.
    EXPECT_EQ(sample::FrameCodes(path), sample::FirstCodes(v.frames));

    // Same permissions and time as the cut file.
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

    // A repaired file is complete: a second pass leaves it alone.
    const Bytes repaired = sample::ReadBytes(path);
    EXPECT_EQ(RepairRecording(path).code, RepairCode::kComplete);
    EXPECT_EQ(sample::ReadBytes(path), repaired);
  }
}

TEST_F(AviRepairTest, KeepsMoreThanTheCutFileLetsAPlayerSee) {
  const sample::Recording& r = sample::Get();
  const std::string path = dir / "killed.avi";
  sample::WriteBytes(path, r.killed);
  // Without its index and sizes a player that relies on them sees nothing.
  const ProbeResult before = ProbeRecording(path, false);
  EXPECT_FALSE(before.indexed);
  EXPECT_EQ(before.headerFrames, 0);

  ASSERT_EQ(RepairRecording(path).code, RepairCode::kRepaired);
  // Every whole frame that reached the disk: all but the one the writer
  // was in the middle of and those still in its buffer.
  EXPECT_GT(r.killedFrames, 0);
  EXPECT_EQ(ProbeRecording(path, false).headerFrames, r.killedFrames);
}

TEST_F(AviRepairTest, LeavesAFileAloneWhileARecordingHoldsItsLock) {
  const std::string path = dir / "recording.avi";
  sample::WriteBytes(path, sample::Get().killed);
  {
    recordings::FileLock recording = recordings::FileLock::Acquire(path);
    ASSERT_TRUE(recording.Held());
    EXPECT_EQ(RepairRecording(path).code, RepairCode::kBusy);
    EXPECT_EQ(sample::ReadBytes(path), sample::Get().killed);
  }
  EXPECT_EQ(RepairRecording(path).code, RepairCode::kRepaired);
}

TEST_F(AviRepairTest, RemovesTheTemporaryOfAnInterruptedRepair) {
  const std::string path = dir / "20240102030405.avi";
  sample::WriteBytes(path, sample::Get().killed);
  const std::string temporary = RepairTemporaryPath(path);
  EXPECT_EQ(temporary, dir / ".20240102030405.avi.repair");
  // Half a rebuilt file, as a crash during a repair leaves it.
  sample::WriteBytes(temporary,
                     Bytes(sample::Get().complete.begin(), sample::Get().complete.begin() + 5000));

  EXPECT_EQ(RepairRecording(path).code, RepairCode::kRepaired);
  ExpectOnly(dir.path(), {"20240102030405.avi"});
}

TEST_F(AviRepairTest, KeepsTheCutFileWhenTheRebuiltOneCannotBeWritten) {
  const std::string path = dir / "20240102030405.avi";
  sample::WriteBytes(path, sample::Get().killed);
  // Something that cannot be removed stands where the temporary goes.
  ASSERT_EQ(mkdir(RepairTemporaryPath(path).c_str(), 0755), 0);

  const RepairResult result = RepairRecording(path);
  EXPECT_EQ(result.code, RepairCode::kFailed);
  EXPECT_NE(result.detail.find("open"), std::string::npos) << result.detail;
  EXPECT_EQ(sample::ReadBytes(path), sample::Get().killed);
}

// A full disk, on a small tmpfs of its own. Needs the right to mount (CI
// runs as root); says so and skips without it.
TEST_F(AviRepairTest, KeepsTheCutFileWhenTheDiskFillsUp) {
  const std::string mountPoint = dir / "small";
  ASSERT_EQ(mkdir(mountPoint.c_str(), 0755), 0);
  const Bytes& cut = sample::Get().killed;
  // Room for the cut file and a little more, not for its copy.
  const std::string options = "size=" + std::to_string(cut.size() + 64 * 1024);
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs to fill (" << std::strerror(errno)
                 << "); the full-disk case is not tested here";
  }
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};

  const std::string path = mountPoint + "/20240102030405.avi";
  sample::WriteBytes(path, cut);
  ASSERT_EQ(sample::ReadBytes(path), cut);

  const RepairResult result = RepairRecording(path);
  EXPECT_EQ(result.code, RepairCode::kFailed);
  EXPECT_NE(result.detail.find(std::strerror(ENOSPC)), std::string::npos) << result.detail;
  EXPECT_EQ(sample::ReadBytes(path), cut);
  ExpectOnly(mountPoint, {"20240102030405.avi"});
}

TEST(RepairTemporaryName, IsNeverTakenForARecording) {
  std::string recording;
  EXPECT_TRUE(IsRepairTemporaryName(".20240102030405_2.avi.repair", &recording));
  EXPECT_EQ(recording, "20240102030405_2.avi");
  for (const char* name : {"20240102030405.avi", ".repair", "x.avi.repair", ".x.avi"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsRepairTemporaryName(name, nullptr));
  }
  EXPECT_EQ(RepairTemporaryPath("/r/AVI/2024_01_02/a.avi"), "/r/AVI/2024_01_02/.a.avi.repair");
}

}  // namespace
