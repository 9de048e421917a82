// The start-up scan of the recording folders: which files it repairs, which
// it leaves, what it tells support, and that it keeps off a recording that
// is being written alongside it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>

#include "SampleRecording.h"
#include "platform/os/UniqueFd.h"
#include "platform/recordings/FileLock.h"
#include "platform/recordings/RecordingScan.h"
#include "platform/recordings/Repair.h"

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

// What a recordings folder may hold that no recorder put there, and what
// the scan must do with each: never block, never follow a link out of the
// folder, never touch anything but a cut recording, name what it repaired
// on one log line each however the file is named.
TEST_F(RecordingScanTest, HostileEntriesAreLeftAloneWithoutBlocking) {
  const sample::Recording& r = sample::Get();
  const std::string outside = Put("elsewhere/2024_01_03/20240103000000.avi", r.killed);
  Put("elsewhere/file.avi", r.killed);

  struct Entry {
    const char* name;
    std::function<bool(const std::string& path)> make;  // false: cannot be made here
  };
  const auto link = [](const std::string& target) {
    return [target](const std::string& path) { return symlink(target.c_str(), path.c_str()) == 0; };
  };
  const Entry entries[] = {
      {"AVI/2024_01_03", link(dir / "elsewhere/2024_01_03")},  // a day folder that is a link
      {"AVI/2024_01_02/link.avi", link(dir / "elsewhere/file.avi")},
      {"AVI/2024_01_02/dangling.avi", link(dir / "nowhere.avi")},
      {"AVI/2024_01_02/fifo.avi",
       [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }},
      {"AVI/2024_01_02/null.avi",
       [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }},
      {"AVI/2024_01_02/folder.avi",
       [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }},
      {"AVI/2024_01_04",
       [](const std::string& p) { return sample::WriteBytes(p, sample::Get().killed), true; }},
  };
  std::vector<std::string> made;
  for (const Entry& e : entries) {
    if (e.make(dir / e.name)) {
      made.push_back(e.name);
    } else {
      std::printf("skipping the entry %s: %s\n", e.name, std::strerror(errno));
    }
  }
  const std::string newline =
      Put("AVI/2024_01_02/a\nmorvane: repaired FAKE: 1 frames.avi", r.killed);

  std::stop_source never;
  auto scan = std::async(std::launch::async, [&] {
    testing::internal::CaptureStderr();
    const int repaired = RepairInterruptedRecordings(dir.path(), never.get_token());
    return std::make_pair(repaired, testing::internal::GetCapturedStderr());
  });
  ASSERT_EQ(scan.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "the scan blocked";
  const auto [repaired, lines] = scan.get();
  EXPECT_EQ(repaired, 1) << lines;
  EXPECT_EQ(lines, "morvane: repaired " + day + "/a\\nmorvane: repaired FAKE: 1 frames.avi: " +
                       std::to_string(r.killedFrames) + " frames\n");
  EXPECT_EQ(CheckRecording(newline).state, RecordingState::kComplete);
  EXPECT_EQ(sample::ReadBytes(outside), r.killed) << "a file behind a linked day folder";
  EXPECT_EQ(sample::ReadBytes(dir / "elsewhere/file.avi"), r.killed);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere/2024_01_03/.20240103000000.avi.repair"));
  EXPECT_EQ(sample::ReadBytes(dir / "AVI/2024_01_04"), r.killed);
  EXPECT_GE(made.size(), 5u);
}

// The same entries put in a recording's place after the scan looked at it:
// the repair's own open refuses each at once, by its descriptor's type.
TEST_F(RecordingScanTest, ASwappedInEntryIsRefusedByTheOpenItself) {
  const os::UniqueFd folder(open(day.c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_GE(folder.Get(), 0);
  ASSERT_EQ(mkfifo((day + "/fifo.avi").c_str(), 0644), 0);
  ASSERT_EQ(
      symlink(Put("elsewhere/x.avi", sample::Get().killed).c_str(), (day + "/link.avi").c_str()),
      0);
  ASSERT_EQ(mkdir((day + "/dir.avi").c_str(), 0755), 0);
  for (const char* name : {"fifo.avi", "link.avi", "dir.avi"}) {
    SCOPED_TRACE(name);
    auto repair = std::async(std::launch::async,
                             [&] { return RepairRecordingAt(folder.Get(), name, Avi()).code; });
    ASSERT_EQ(repair.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(repair.get(), RepairCode::kForeign);
    EXPECT_EQ(CheckRecording(day + "/" + name).state, RecordingState::kForeign);
  }
  EXPECT_EQ(FileLock::Acquire(day + "/fifo.avi").Error(), EINVAL);
  EXPECT_EQ(FileLock::Acquire(day + "/link.avi").Error(), ELOOP);
  EXPECT_EQ(sample::ReadBytes(dir / "elsewhere/x.avi"), sample::Get().killed);
}

// A cut recording followed by a 20 GiB hole is rebuilt without reading the
// hole, and a stop request ends a repair at its next read in any case.
TEST_F(RecordingScanTest, HolesAreNotReadAndAStopEndsTheRepair) {
  const sample::Recording& r = sample::Get();
  const std::string path = Put("AVI/2024_01_02/20240102030405.avi", r.killed);
  const std::string copy = Put("AVI/2024_01_02/20240102030406.avi", r.killed);
  ASSERT_EQ(truncate(path.c_str(), off_t(20) << 30), 0);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  if (st.st_blocks * 512 > (off_t(1) << 30)) GTEST_SKIP() << "no sparse files here";

  std::stop_source stop;
  stop.request_stop();
  for (const auto& entry : ScanRecordings(dir.path(), stop.get_token()))
    EXPECT_NE(entry.result.code, RepairCode::kRepaired);
  EXPECT_EQ(RepairRecording(copy, stop.get_token()).code, RepairCode::kStopped);
  EXPECT_EQ(sample::ReadBytes(copy), r.killed);

  const RepairResult result = RepairRecording(path);
  EXPECT_EQ(result.code, RepairCode::kRepaired) << result.detail;
  EXPECT_EQ(result.frames, r.killedFrames);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_LT(st.st_size, off_t(r.killed.size()) + 65536);
}

TEST(LogText, NamesCannotStartALineOfTheirOwn) {
  EXPECT_EQ(LogText("a\nb\rc\td\\e\x01\x7f 录像.avi"), "a\\nb\\rc\\td\\\\e\\x01\\x7f 录像.avi");
}

}  // namespace

namespace {

// A hole in the middle of a cut file (data after it) is read through by the
// demuxer, zero after zero; the session's end must not wait for that. The
// stop is asked once the rebuild is under way (its temporary is there).
TEST_F(RecordingScanTest, AStopEndsARebuildInsideLibavformat) {
  const sample::Recording& r = sample::Get();
  const std::string path = Put("AVI/2024_01_02/20240102030405.avi", r.killed);
  {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(20) << 30);
    out.write("tail", 4);
  }
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  if (st.st_blocks * 512 > (off_t(1) << 30)) GTEST_SKIP() << "no sparse files here";

  std::stop_source stop;
  auto repair =
      std::async(std::launch::async, [&] { return RepairRecording(path, stop.get_token()).code; });
  const std::string temporary = RepairTemporaryPath(path);
  while (!std::filesystem::exists(temporary) &&
         repair.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
  }
  stop.request_stop();
  ASSERT_EQ(repair.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the rebuild did not look at the stop request";
  EXPECT_EQ(repair.get(), RepairCode::kStopped);
  EXPECT_FALSE(std::filesystem::exists(temporary));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, (off_t(20) << 30) + 4) << "the cut file is as it was";
}

}  // namespace
