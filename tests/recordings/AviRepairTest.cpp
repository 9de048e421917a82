// The repair of cut recordings on a table of files made from one real
// recording: what comes out must be indexed, play every frame that was whole
// on disk, in order, and anything the repair must not change stays byte for
// byte as it was.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SampleRecording.h"
#include "platform/recordings/AviProbe.h"
#include "platform/recordings/FileLock.h"
#include "platform/recordings/Repair.h"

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

  // Cut while the writer was writing its index: every frame and the movi
  // size are on disk, the RIFF and idx1 sizes are not, and half the index
  // is. Index entries read like small frame chunks and are no frames.
  Bytes halfIndex(full.begin(), full.begin() + long(l.idx1 + 8 + 16 * (kFrames / 2)));
  sample::SetLe32(halfIndex, 4, 0xFFFFFFFF);
  sample::SetLe32(halfIndex, l.idx1 + 4, 0xFFFFFFFF);
  v.push_back({"cut while its index was written", halfIndex, RepairCode::kRepaired, kFrames});
  Bytes badIdx1 = full;
  sample::SetLe32(badIdx1, l.idx1 + 4, 0x7FFFFFF0);
  v.push_back({"complete but for the idx1 size", badIdx1, RepairCode::kRepaired, kFrames});

  // The cut in frame 200, its rest and what follows left as zeros by the
  // file system: frame 200 is not whole however long it looks.
  Bytes zeros(full.begin(), full.begin() + long(l.frames[200] + 8 + 100));
  zeros.resize(l.frames[200] + 8 + sample::Le32(full, l.frames[200] + 4) + 4096, 0);
  v.push_back({"cut in a chunk, then zeros", zeros, RepairCode::kRepaired, 200});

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

namespace {

// A recording past 1 GiB without writing a gigabyte: the first RIFF is the
// sample's, its movi list grown by a JUNK chunk whose payload is a hole, and
// the recording goes on in a RIFF AVIX part holding frames of the sample.
// Complete, it is not touched; cut inside the AVIX part, every whole frame
// of both parts is kept.
TEST_F(AviRepairTest, RecordingsPastOneGiBKeepEveryPart) {
  const sample::Recording& r = sample::Get();
  const sample::Layout& l = r.layout;
  const Bytes& full = r.complete;
  constexpr uint32_t kHole = (1u << 30) + 4096;
  constexpr int kAvixFrames = 40;

  // The first RIFF up to the end of its movi list, the hole's chunk header.
  const size_t moviEnd = l.movi + 8 + sample::Le32(full, l.movi + 4);
  Bytes head(full.begin(), full.begin() + long(moviEnd));
  const Bytes junk = {'J',
                      'U',
                      'N',
                      'K',
                      uint8_t(kHole),
                      uint8_t(kHole >> 8),
                      uint8_t(kHole >> 16),
                      uint8_t(kHole >> 24)};
  head.insert(head.end(), junk.begin(), junk.end());
  Bytes tail(full.begin() + long(moviEnd), full.end());  // idx1 (offsets unchanged)
  Bytes avix = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', 'X',
                'L', 'I', 'S', 'T', 0, 0, 0, 0, 'm', 'o', 'v', 'i'};
  Bytes frames(full.begin() + long(l.frames[0]), full.begin() + long(l.frames[kAvixFrames]));
  avix.insert(avix.end(), frames.begin(), frames.end());
  sample::SetLe32(avix, 4, uint32_t(avix.size() - 8));
  sample::SetLe32(avix, 16, uint32_t(avix.size() - 20));
  sample::SetLe32(head, l.movi + 4, sample::Le32(full, l.movi + 4) + 8 + kHole);
  const uint64_t riffSize = uint64_t(head.size()) + kHole + tail.size() - 8;
  sample::SetLe32(head, 4, uint32_t(riffSize));

  const std::string path = dir / "20240102030405.avi";
  auto write = [&](const Bytes& avixPart) {
    sample::WriteBytes(path, head);
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(head.size() + kHole));
    out.write(reinterpret_cast<const char*>(tail.data()), std::streamsize(tail.size()));
    out.write(reinterpret_cast<const char*>(avixPart.data()), std::streamsize(avixPart.size()));
  };
  write(avix);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  ASSERT_GT(st.st_size, off_t(1) << 30);
  if (st.st_blocks * 512 > (off_t(256) << 20)) GTEST_SKIP() << "no sparse files here";

  EXPECT_EQ(CheckRecording(path).state, RecordingState::kComplete);
  EXPECT_EQ(RepairRecording(path).code, RepairCode::kComplete);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_LT(st.st_blocks * 512, off_t(256) << 20) << "left sparse, as it was";

  // Cut in the AVIX part: its sizes unset, the last frame half there.
  Bytes cut = avix;
  cut.resize(cut.size() - sample::Le32(full, l.frames[kAvixFrames - 1] + 4) / 2);
  sample::SetLe32(cut, 4, 0xFFFFFFFF);
  sample::SetLe32(cut, 16, 0xFFFFFFFF);
  write(cut);
  ASSERT_EQ(truncate(path.c_str(), off_t(head.size() + kHole + tail.size() + cut.size())), 0);
  EXPECT_EQ(CheckRecording(path).state, RecordingState::kCut);
  const RepairResult result = RepairRecording(path);
  ASSERT_EQ(result.code, RepairCode::kRepaired) << result.detail;
  EXPECT_EQ(result.frames, kFrames + kAvixFrames - 1);
  EXPECT_EQ(CheckRecording(path).state, RecordingState::kComplete);
  std::vector<long long> codes = sample::FirstCodes(kFrames);
  const std::vector<long long> again = sample::FirstCodes(kAvixFrames - 1);
  codes.insert(codes.end(), again.begin(), again.end());
  EXPECT_EQ(sample::FrameCodes(path), codes);
}

}  // namespace

namespace {

// A repair run by another user than the recording's cannot give the rebuilt
// file the cut one's owner: the frames are saved all the same, and the
// result says so (the scan puts it on the file's log line).
TEST_F(AviRepairTest, AnOwnerThatCannotBeKeptIsSaid) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to repair as another user";
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string path = dir / "20240102030405.avi";
  sample::WriteBytes(path, sample::Get().killed);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const RepairResult r = RepairRecording(path);
    const std::string line = std::string(RepairCodeName(r.code)) + "|" + r.detail;
    _exit(write(pipeFds[1], line.data(), line.size()) == ssize_t(line.size()) ? 0 : 3);
  }
  close(pipeFds[1]);
  std::string line;
  char buf[512];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) line.append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(line.rfind("repaired|fchown 0:0: ", 0), 0u) << line;
  EXPECT_EQ(CheckRecording(path).state, RecordingState::kComplete);
}

}  // namespace
