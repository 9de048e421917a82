// A recording needs room: none starts on a nearly full disk, and a running
// one is stopped and saved before its disk is full, with a word to the
// operator each time.
#include <chrono>
#include <cstdint>
#include <mutex>

#include "RecorderFixture.h"
#include "RecordingReadBack.h"
#include "platform/os/FreeSpace.h"

using namespace uitest;

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

class DiskSpaceTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    os::UseManualFreeSpaceClock();
    os::SetFreeBytesForTesting([this](const std::string& path, uint64_t& bytes) {
      std::lock_guard lock(mutex_);
      asked_.push_back(path);
      bytes = free_;
      return true;
    });
  }
  void TearDown() override {
    os::ClearFreeBytesForTesting();
    os::UseSteadyFreeSpaceClock();
    RecorderTest::TearDown();
  }
  void SetFree(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    free_ = bytes;
  }

  std::mutex mutex_;
  uint64_t free_ = 0;
  std::vector<std::string> asked_;
};

TEST_F(DiskSpaceTest, NoRecordingStartsWithLessThan100MiBFree) {
  struct Case {
    uint64_t free;
    bool starts;
  };
  for (const Case c : {Case{100 * kMiB - 1, false}, Case{100 * kMiB, true}}) {
    SetFree(c.free);
    dlg_ = std::make_unique<TestableMorvaneDlg>();
    MessageBoxRecorder boxes;
    Run([&] {
      OpenCameraForTicks("0");
      Tick(0);
      Click(IDC_START_RECORDING);
      EXPECT_EQ(dlg_->m_bRecording, c.starts) << c.free;
      EXPECT_EQ(Buttons(), c.starts ? kRecording : kCameraOpen) << c.free;
    });
    if (c.starts) {
      EXPECT_TRUE(boxes.boxes.empty());
      continue;
    }
    EXPECT_EQ(Boxes(boxes),
              (std::vector<Box>{{"磁盘空间不足,无法开始录像!", "开始录像", 0x40, dlg_.get()}}));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "AVI")) << "no file and no folder made";
  }
}

TEST_F(DiskSpaceTest, ARecordingStopsAndIsSavedWhenItsDiskFillsUp) {
  SetFree(200 * kMiB);
  MessageBoxRecorder boxes;
  Run([&] {
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    ASSERT_TRUE(os::AdvanceFreeSpaceClock(std::chrono::milliseconds(0)));  // the first reading
    uint32_t n = 0;
    for (; n < 10; ++n) Tick(n);
    ASSERT_TRUE(dlg_->m_bRecording);
    // Another program fills the disk; the recording goes on until the
    // free space is next read, a second later, and stops at the next tick.
    SetFree(50 * kMiB - 1);
    ASSERT_TRUE(os::AdvanceFreeSpaceClock(std::chrono::milliseconds(999)));
    Tick(n++);
    ASSERT_TRUE(dlg_->m_bRecording) << "no reading is due yet";
    ASSERT_TRUE(os::AdvanceFreeSpaceClock(std::chrono::milliseconds(1)));
    Tick(n++);
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_EQ(Buttons(), kCameraOpen);
  });
  EXPECT_EQ(Boxes(boxes),
            (std::vector<Box>{{"磁盘空间不足,录像已停止并保存!", "停止录像", 0x40, dlg_.get()}}));
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  const Recording recording = ReadBack(files[0]);
  EXPECT_GE(recording.frames, 10);
  EXPECT_EQ(recording.numbers, Numbers(0, recording.frames - 1)) << "every frame written is kept";
  std::lock_guard lock(mutex_);
  ASSERT_FALSE(asked_.empty());
  EXPECT_EQ(asked_.front(), folder_ / "AVI") << "the start looks at the recordings' folder";
}

}  // namespace
