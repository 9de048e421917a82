// Where a recording goes: the dated folder and the file named by the start
// time, the folders made on the way, and what happens when none can be.
#include <fstream>

#include "RecorderFixture.h"
#include "platform/os/FileSystem.h"

using namespace uitest;

namespace {

// One observed file-system call: its kind, its path and whether it succeeded.
struct FileOpRecord {
  os::FileOp op;
  std::string path;
  bool result;
};

// Watches the file-system calls for as long as it lives.
class FileOpWatch {
 public:
  // The observer captures this, so the watch has to stay where it was made for as long as it
  // lives.
  FileOpWatch() {
    os::SetFileOpObserverForTesting([this](os::FileOp op, const std::string& path, bool result) {
      ops.push_back({op, path, result});
    });
  }
  ~FileOpWatch() { os::ClearFileOpObserverForTesting(); }

  // The paths of the calls of one kind, in order.
  std::vector<std::string> Paths(os::FileOp op, bool onlySucceeded = false) const {
    std::vector<std::string> paths;
    for (const FileOpRecord& r : ops) {
      // With onlySucceeded false, every call of the kind counts; with true, failed calls are
      // dropped.
      if (r.op == op && (r.result || !onlySucceeded)) {
        paths.push_back(r.path);
      }
    }
    return paths;
  }

  std::vector<FileOpRecord> ops;
};

}  // namespace

// A clock that fails gives the folder "0000_00_00" and the file "00000000-1-1-1.avi" instead of a
// date.
TEST_F(RecorderTest, TheFolderIsTheDayAndTheFileTheSecondOfTheStart) {
  struct Case {
    std::tm now;
    bool clockWorks;
    const char* path;  // under the program folder
  };
  const Case cases[] = {
      {LocalTime(2026, 12, 31, 23, 59, 59), true, "AVI/2026_12_31/20261231235959.avi"},
      {LocalTime(2027, 1, 2, 3, 4, 5), true, "AVI/2027_01_02/20270102030405.avi"},
      {LocalTime(2027, 1, 2, 3, 4, 5), false, "AVI/0000_00_00/00000000-1-1-1.avi"},
  };
  for (const Case& c : cases) {
    // The hook fills out only when the clock works and returns that as its success.
    os::SetClockForTesting([c](std::tm& out) {
      if (c.clockWorks) {
        out = c.now;
      }
      return c.clockWorks;
    });
    const std::string path = dlg_->BuildRecordingPath();
    EXPECT_EQ(path, folder_ / c.path);
    // The part up to the last '/' is the dated folder, which BuildRecordingPath must leave
    // existing.
    EXPECT_TRUE(os::IsDirectory(path.substr(0, path.rfind('/')))) << c.path;
  }
}

// The name comes from the start time; ticks after midnight keep writing to the same file.
TEST_F(RecorderTest, ARecordingRunningPastMidnightStaysInTheFolderOfItsDay) {
  Run([&] {
    SetClock(LocalTime(2026, 12, 31, 23, 59, 59));
    OpenCameraForTicks("0");
    Click(IDC_START_RECORDING);
    Tick(0);
    SetClock(LocalTime(2027, 1, 1, 0, 0, 1));
    Tick(1);
    Tick(2);
  });
  EXPECT_EQ(RecordingFiles(),
            std::vector<std::string>{folder_ / "AVI/2026_12_31/20261231235959.avi"});
}

// With an empty program folder, only AVI and the dated folder are missing; deeper program folders
// are made first, each parent before its child.
TEST_F(RecorderTest, MissingFoldersAreMadeOutermostFirst) {
  struct Case {
    const char* programFolder;  // under the test's folder
    std::vector<std::string> made;
  };
  const Case cases[] = {
      {"", {"/AVI", "/AVI/2026_12_11"}},
      {"/录像 程序/bin",
       {"/录像 程序", "/录像 程序/bin", "/录像 程序/bin/AVI", "/录像 程序/bin/AVI/2026_12_11"}},
      // A backslash is part of a name, not a separator.
      {"/a\\b", {"/a\\b", "/a\\b/AVI", "/a\\b/AVI/2026_12_11"}},
  };
  for (const Case& c : cases) {
    // The dialog is built after this, so its program folder is the one under the test's folder.
    os::SetProgramFilePathForTesting(folder_.path() + c.programFolder + "/morvane");
    TestableMorvaneDlg dlg;
    // Made after the dialog, so only BuildRecordingPath's calls are seen.
    FileOpWatch watch;
    dlg.BuildRecordingPath();
    std::vector<std::string> expected;
    for (const std::string& made : c.made) {
      expected.push_back(folder_.path() + made);
    }
    // Only successful creations count, and SetNormalAttributes must follow the same folders in the
    // same order.
    EXPECT_EQ(watch.Paths(os::FileOp::CreateDirectory, true), expected) << c.programFolder;
    EXPECT_EQ(watch.Paths(os::FileOp::SetNormalAttributes), expected) << c.programFolder;
  }
}

// The first call makes the folders before the watch exists; the second only checks the dated
// folder.
TEST_F(RecorderTest, AnExistingDatedFolderIsOnlyLookedAt) {
  dlg_->BuildRecordingPath();
  FileOpWatch watch;
  dlg_->BuildRecordingPath();
  EXPECT_EQ(watch.Paths(os::FileOp::IsDirectory),
            std::vector<std::string>{folder_ / "AVI/2026_12_11"});
  EXPECT_TRUE(watch.Paths(os::FileOp::CreateDirectory).empty());
  EXPECT_TRUE(watch.Paths(os::FileOp::SetNormalAttributes).empty());
}

// The clock stays in one second, so the second and third recordings get "_2" and "_3".
TEST_F(RecorderTest, RecordingsStartedInTheSameSecondKeepFilesOfTheirOwn) {
  Run([&] {
    OpenCameraForTicks("0");
    for (uint32_t recording = 0; recording < 3; ++recording) {
      Click(IDC_START_RECORDING);
      for (uint32_t n = 0; n <= recording; ++n) {
        // Recording r gets r + 1 ticks with distinct frame numbers: 0, then 10 and 11, then 20 to
        // 22.
        Tick(recording * 10 + n);
      }
      Click(IDC_STOP_RECORDING);
    }
  });
  const std::string day = folder_ / "AVI/2026_12_11/";
  EXPECT_EQ(RecordingFiles(),
            (std::vector<std::string>{day + "20261211093015.avi", day + "20261211093015_2.avi",
                                      day + "20261211093015_3.avi"}));
}

TEST_F(RecorderTest, AFileWhereAFolderShouldBeRefusesTheStart) {
  // A plain file named AVI stands where the top folder should be.
  std::ofstream(folder_ / "AVI") << "not a folder";
  MessageBoxRecorder boxes;
  FileOpWatch watch;
  Run([&] {
    OpenCameraForTicks("1");
    Click(IDC_START_RECORDING);
    EXPECT_FALSE(dlg_->m_bRecording);
    EXPECT_EQ(dlg_->m_pRecording, nullptr);
    EXPECT_EQ(Buttons(), kCameraOpen);
    // The tick updates the preview, but with no recording no frame is counted.
    Tick(0);  // the camera goes on, nothing is counted
    EXPECT_EQ(PreviewFrameNumber(), 0);
  });
  // No folder creation may succeed under the file.
  EXPECT_TRUE(watch.Paths(os::FileOp::CreateDirectory, true).empty())
      << "nothing made under the file";
  EXPECT_EQ(Boxes(boxes), (std::vector<Box>{{"创建录像文件失败!", "开始录像", 0x40, dlg_.get()}}));
}
