// The start-up scan of the recording folders: which files it repairs, which
// it leaves, what it tells support, and that it keeps off a recording that
// is being written alongside it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "SampleRecording.h"
#include "platform/recordings/Repair.h"
#include "platform/recordings/RecordingScan.h"
#include "platform/recordings/FileLock.h"

namespace {

using namespace recordings;
using sample::Bytes;

class RecordingScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    ASSERT_FALSE(sample::Get().complete.empty()) << "no XVID writer";
    day = dir / "AVI/2024_01_02";
    std::filesystem::create_directories(day);
  }

  std::string Put(const std::string& relative, const Bytes& bytes) {
    const std::string path = dir / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sample::WriteBytes(path, bytes);
    return path;
  }

  TempDir dir;
  std::string day;
};

TEST_F(RecordingScanTest, RepairsCutRecordingsAndTellsSupportOneLineEach) {
  const sample::Recording& r = sample::Get();
  const Bytes junk(5000, 'j');
  const std::string cut1 = Put("AVI/2024_01_02/20240102030405.avi", r.killed);
  const std::string cut2 = Put("AVI/2024_01_03/20240103000000_2.avi", r.killed);
  std::map<std::string, Bytes> unchanged = {
      {Put("AVI/2024_01_02/20240102040000.avi", r.complete), r.complete},
      {Put("AVI/2024_01_02/20240102050000.avi", {}), {}},
      {Put("AVI/2024_01_02/20240102060000.avi", junk), junk},
      {Put("AVI/2024_01_02/locked.avi", r.killed), r.killed},
      // Not where recordings go, or not named as one.
      {Put("AVI/stray.avi", r.killed), r.killed},
      {Put("AVI/2024_01_02/notes.txt", r.killed), r.killed},
      {Put("AVI/2024_01_02/.hidden.avi", r.killed), r.killed},
      {Put("AVI/2024_01_02/deeper/20240102070000.avi", r.killed), r.killed},
      {Put("elsewhere/20240102080000.avi", r.killed), r.killed},
  };
  // A link is not followed: the file it points to is not the scan's.
  ASSERT_EQ(symlink((dir / "elsewhere/20240102080000.avi").c_str(),
                    (day + "/20240102090000.avi").c_str()),
            0);
  // Temporaries of interrupted repairs: one whose recording is gone, one
  // of the cut recording above.
  Put("AVI/2024_01_02/.20240101000000.avi.repair", junk);
  Put("AVI/2024_01_02/.20240102030405.avi.repair", junk);

  recordings::FileLock recording = recordings::FileLock::Acquire(day + "/locked.avi");
  ASSERT_TRUE(recording.Held());

  testing::internal::CaptureStderr();
  const int repaired = RepairInterruptedRecordings(dir.path());
  const std::string lines = testing::internal::GetCapturedStderr();

  EXPECT_EQ(repaired, 2);
  const std::string frames = std::to_string(r.killedFrames);
  EXPECT_EQ(lines, "morvane: repaired " + cut1 + ": " + frames + " frames\n" +
                       "morvane: repaired " + cut2 + ": " + frames + " frames\n");
  EXPECT_EQ(CheckRecording(cut1).state, RecordingState::kComplete);
  EXPECT_EQ(CheckRecording(cut2).state, RecordingState::kComplete);
  for (const auto& [path, bytes] : unchanged) {
    SCOPED_TRACE(path);
    EXPECT_EQ(sample::ReadBytes(path), bytes);
  }
  EXPECT_FALSE(std::filesystem::exists(day + "/.20240101000000.avi.repair"));
  EXPECT_FALSE(std::filesystem::exists(day + "/.20240102030405.avi.repair"));

  // Nothing left to do: a second start repairs nothing and says nothing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RepairInterruptedRecordings(dir.path()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(RecordingScanTest, ReportsWhatItFoundFileByFile) {
  const sample::Recording& r = sample::Get();
  Put("AVI/2024_01_02/b.avi", r.complete);
  Put("AVI/2024_01_02/a.avi", r.killed);
  Put("AVI/2024_01_02/c.avi", {});
  const auto found = ScanRecordings(dir.path());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].path, day + "/a.avi");
  EXPECT_EQ(found[0].result.code, RepairCode::kRepaired);
  EXPECT_EQ(found[1].result.code, RepairCode::kComplete);
  EXPECT_EQ(found[2].result.code, RepairCode::kNothingToKeep);
}

TEST_F(RecordingScanTest, SaysNothingWithoutRecordingFolders) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(RepairInterruptedRecordings(dir / "no-such-root"), 0);
  EXPECT_EQ(RepairInterruptedRecordings(dir.path()), 0);  // AVI/ with no day in it
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(RecordingScanTest, ReportsAFailedRepairAndKeepsTheFile) {
  const std::string path = Put("AVI/2024_01_02/20240102030405.avi", sample::Get().killed);
  ASSERT_EQ(mkdir((day + "/.20240102030405.avi.repair").c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RepairInterruptedRecordings(dir.path()), 0);
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines.rfind("morvane: cannot repair " + path + ": open ", 0), 0u) << lines;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
  EXPECT_EQ(sample::ReadBytes(path), sample::Get().killed);
}

// The program records while the scan runs on its worker thread: the file
// being written has data on disk and no index yet, and must be left to its
// writer, which then completes it.
TEST_F(RecordingScanTest, KeepsOffTheRecordingBeingWritten) {
  const std::string path = day + "/20240102100000.avi";
  cv::VideoWriter writer;
  writer.open(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), 25.0,
              cv::Size(640, 480), true);
  ASSERT_TRUE(writer.isOpened());
  recordings::FileLock lock = recordings::FileLock::Acquire(path);  // as the recording takes it
  ASSERT_TRUE(lock.Held());
  cv::Mat frame(480, 640, CV_8UC3);
  int written = 0;
  for (; written < 200; ++written) {
    media::DrawTestPattern(frame, uint32_t(written));
    writer.write(frame);
  }
  ASSERT_EQ(CheckRecording(path).state, RecordingState::kCut);

  const auto found = ScanRecordings(dir.path());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].result.code, RepairCode::kBusy);

  for (; written < 250; ++written) {
    media::DrawTestPattern(frame, uint32_t(written));
    writer.write(frame);
  }
  writer.release();
  lock.Release();
  EXPECT_EQ(CheckRecording(path).state, RecordingState::kComplete);
  EXPECT_EQ(sample::FrameCodes(path), sample::FirstCodes(250));
}

}  // namespace
