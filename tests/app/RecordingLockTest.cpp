// The running recording holds its file's lock, so the repair of cut
// recordings, run alongside on a worker thread, keeps off it; the lock goes
// only once the writer has completed the file.
#include <cerrno>

#include "RecorderFixture.h"
#include "platform/recordings/FileLock.h"
#include "platform/recordings/Repair.h"

using namespace uitest;

TEST_F(RecorderTest, TheRecordingKeepsTheRepairOffItsFileUntilItIsComplete) {
  std::string path;
  Run([&] {
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    ASSERT_TRUE(dlg_->m_bRecording);
    // Enough frames for the writer to have put some on disk, without an
    // index yet: what the repair would take for a cut recording.
    for (uint32_t n = 0; n < 200; ++n) {
      Tick(n);
    }
    path = dlg_->m_pRecording->m_strPath;
    EXPECT_TRUE(dlg_->m_pRecording->m_lock.Held());
    EXPECT_EQ(recordings::CheckRecording(path).state, recordings::RecordingState::kCut);

    const recordings::FileLock other = recordings::FileLock::Acquire(path);
    EXPECT_FALSE(other.Held());
    EXPECT_EQ(other.Error(), EWOULDBLOCK);
    EXPECT_EQ(recordings::RepairRecording(path).code, recordings::RepairCode::kBusy);

    Click(IDC_STOP_RECORDING);
    EXPECT_EQ(recordings::CheckRecording(path).state, recordings::RecordingState::kComplete);
    EXPECT_TRUE(recordings::FileLock::Acquire(path).Held());
  });
  EXPECT_EQ(RecordingFiles(), std::vector<std::string>{path});
}
