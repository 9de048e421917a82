// Whether a recording keeps the clock's pace while the disk is busy: the
// real window, shown on Qt's offscreen platform, records from a virtual
// camera at 25 frames a second on its own 40 ms timer, while other
// programs rewrite large files with fsync on the same disk. It reports the
// recording's length by the clock and in frames, and how long input waits
// for the window's thread (an event posted every 10 ms).
//
//   pace-bench [--seconds S] [--disk-load N] [--load-mib M]
//
// --disk-load starts N programs (dd) that each rewrite an M MiB file (4096
// unless told) with fsync, over and over, beside the recording.

#include <QApplication>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/videoio.hpp>

#include "bench/BenchDlg.h"
#include "bench/BenchTimes.h"
#include "bench/BenchWindow.h"
#include "bench/PostedEvents.h"
#include "platform/os/ProgramPath.h"
#include "platform/ui/WinApp.h"
#include "recorder/MorvaneDlg.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::Ms;
using bench::Percentile;

// Programs that keep the disk busy until this goes.
class DiskLoad {
 public:
  DiskLoad(int programs, int mib, const std::string& folder) {
    for (int i = 0; i < programs; ++i) {
      const std::string script = "while :; do dd if=/dev/zero of='" + folder + "/load" +
                                 std::to_string(i) + "' bs=1M count=" + std::to_string(mib) +
                                 " conv=fsync status=none; done";
      std::vector<std::string> args{"sh", "-c", script};
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      posix_spawnattr_t attributes;
      posix_spawnattr_init(&attributes);
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      pid_t pid = 0;
      if (posix_spawnp(&pid, "sh", nullptr, &attributes, argv.data(), environ) == 0)
        m_groups.push_back(pid);
      posix_spawnattr_destroy(&attributes);
    }
  }
  ~DiskLoad() {
    for (pid_t group : m_groups) kill(-group, SIGKILL);
    for (pid_t group : m_groups) waitpid(group, nullptr, 0);
  }
  DiskLoad(const DiskLoad&) = delete;
  DiskLoad& operator=(const DiskLoad&) = delete;

 private:
  std::vector<pid_t> m_groups;
};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  int loaders = 0;
  int mib = 4096;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (arg == "--disk-load" && i + 1 < argc) {
      loaders = std::atoi(argv[++i]);
    } else if (arg == "--load-mib" && i + 1 < argc) {
      mib = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--seconds S] [--disk-load N] [--load-mib M]\n", argv[0]);
      return 2;
    }
  }
  // On a disk, beside the recording: not in a memory file system.
  setenv("TMPDIR", "/var/tmp", 0);
  bench::ScratchFolder scratch("pace-bench");
  if (scratch.Path().empty()) return 1;
  os::SetProgramFilePathForTesting(scratch.Path() + "/morvane");
  setenv("MORVANE_VIRTUAL_CAMERAS", "pace:YUYV:640x480@25", 1);
  bench::UseOffscreenUnlessNamed();

  QApplication application(argc, argv);
  CWinApp app;
  bench::UseProgramResourcesAndPrintBoxes();

  DiskLoad load(loaders, mib, scratch.Path());
  if (loaders > 0)
    std::printf("disk load: %d programs rewriting %d MiB with fsync\n", loaders, mib);

  bench::BenchDlg dlg;
  bench::Responder responder;
  bench::EventPoster poster(responder);
  Clock::time_point started{}, stopped{};
  std::string path;
  int written = 0;
  // Some seconds for the load to fill the disk's queue first.
  QTimer::singleShot(loaders > 0 ? 5000 : 100, [&] {
    if (dlg.OpenCamera(0).empty()) {
      dlg.EndDialog(IDCANCEL);
      return;
    }
    dlg.SetTimer(0, 40, nullptr);
    // A second of preview, so the first tick of the recording has a frame.
    QTimer::singleShot(1000, [&] {
      dlg.OnStartRecording();
      if (!dlg.m_bRecording) {
        dlg.EndDialog(IDCANCEL);
        return;
      }
      path = dlg.m_pRecording->m_strPath;
      started = Clock::now();
      poster.Start();
      QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [&] {
        stopped = Clock::now();
        poster.Stop();
        written = dlg.m_nFramesWritten;
        dlg.OnStopRecording();
        dlg.KillTimer(0);
        dlg.EndDialog(IDCANCEL);
      });
    });
  });
  dlg.DoModal();
  poster.Stop();
  if (written == 0) {
    std::fprintf(stderr, "nothing was recorded\n");
    return 1;
  }
  std::vector<double> waits;
  for (const auto& w : responder.waits) waits.push_back(w.ms);
  const double clock = Ms(stopped - started) / 1000;
  const double video = written / 25.0;
  cv::VideoCapture reader(path, cv::CAP_FFMPEG);
  std::printf("recording by the clock: %.2f s\n", clock);
  std::printf("frames written: %d (%.2f s of video, %+.2f%%)\n", written, video,
              (video - clock) * 100 / clock);
  std::printf("frames in the file: %.0f\n",
              reader.isOpened() ? reader.get(cv::CAP_PROP_FRAME_COUNT) : -1.0);
  std::printf(
      "input's wait for the window: median %.2f ms, 99th percentile %.2f ms, "
      "maximum %.2f ms (%zu events)\n",
      Percentile(waits, 0.5), Percentile(waits, 0.99), Percentile(waits, 1.0), waits.size());
  return 0;
}
