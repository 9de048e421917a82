// How the recorder window fares while its camera stalls: the real window,
// shown on Qt's offscreen platform, records from a virtual camera at 25
// frames a second that stops delivering after 50 frames for 5 s. The
// window's own 40 ms timer drives the pump. The benchmark times every
// timer message the window handles (how long the user-interface thread is
// held), the ticks per second, and, from a thread of its own every 10 ms,
// posts an event to the window's thread and times how long it waits to be
// served, as a key press would wait.
//
//   stall-bench [--stall-ms MS]
//
// Figures are given for the time the camera delivers and for the stall
// apart.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchDlg.h"
#include "bench/BenchTimes.h"
#include "bench/BenchWindow.h"
#include "bench/PostedEvents.h"
#include "platform/os/ProgramPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinApp.h"
#include "recorder/MorvaneDlg.h"
#include "res/ProgramResources.h"
#include "res/resource.h"

namespace {

using bench::Clock;
using bench::Ms;
using bench::Percentile;

constexpr int kFramesBeforeStall = 50;
// Seconds of recording before the stall's start is looked for, and after its end.
constexpr double kAfterStallSeconds = 2.0;

class StallDlg : public bench::BenchDlg {
 public:
  struct Tick {
    Clock::time_point start;
    double ms;
    bool newFrame;
  };
  std::vector<Tick> ticks;

  void TimedTimer(UINT_PTR id) {
    const int tickBefore = m_nTickInSecond;
    const Clock::time_point start = Clock::now();
    OnTimer(id);
    ticks.push_back({start, Ms(Clock::now() - start), m_nTickInSecond != tickBefore});
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StallDlg, CMorvaneDlg){WM_TIMER, 0, 0,
                                         [](CCmdTarget* t, UINT, WPARAM w, LPARAM) -> LRESULT {
                                           static_cast<ThisClass*>(t)->TimedTimer(UINT_PTR(w));
                                           return 0;
                                         }},
    END_MESSAGE_MAP()

        void Report(const char* what, const std::vector<double>& ms) {
  std::printf("%s: %zu, median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms\n", what,
              ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  int stallMs = 5000;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--stall-ms" && i + 1 < argc) {
      stallMs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--stall-ms MS]\n", argv[0]);
      return 2;
    }
  }
  bench::ScratchFolder scratch("stall-bench");
  if (scratch.Path().empty()) {
    std::fprintf(stderr, "cannot make a scratch folder\n");
    return 1;
  }
  os::SetProgramFilePathForTesting(scratch.Path() + "/morvane");
  const std::string cameras =
      "stall:::stall=" + std::to_string(kFramesBeforeStall) + ",stallms=" + std::to_string(stallMs);
  setenv("MORVANE_VIRTUAL_CAMERAS", cameras.c_str(), 1);
  bench::UseOffscreenUnlessNamed();

  QApplication application(argc, argv);
  CWinApp app;
  bench::UseProgramResourcesAndPrintBoxes();

  StallDlg dlg;
  // An event posted while a tick holds the thread waits for it.
  bench::Responder responder;
  bench::EventPoster poster(responder);
  Clock::time_point stallStart{}, stallEnd{};
  const double runSeconds = kFramesBeforeStall / 25.0 + stallMs / 1000.0 + kAfterStallSeconds;

  QTimer::singleShot(100, [&] {
    if (dlg.OpenCamera(0).empty()) {
      dlg.EndDialog(IDCANCEL);
      return;
    }
    dlg.OnStartRecording();
    dlg.SetTimer(0, 40, nullptr);
    poster.Start();
    QTimer::singleShot(int(runSeconds * 1000), [&] {
      poster.Stop();
      dlg.KillTimer(0);
      dlg.OnStopRecording();
      dlg.EndDialog(IDCANCEL);
    });
  });
  const Clock::time_point begin = Clock::now();
  dlg.DoModal();
  poster.Stop();
  const double seconds = Ms(Clock::now() - begin) / 1000;

  // The stall: the longest run of ticks without a new frame.
  size_t runStart = 0, bestStart = 0, bestLength = 0;
  for (size_t i = 0; i < dlg.ticks.size(); ++i) {
    if (dlg.ticks[i].newFrame) {
      runStart = i + 1;
    } else if (i + 1 - runStart > bestLength) {
      bestStart = runStart;
      bestLength = i + 1 - runStart;
    }
  }
  if (bestLength < 10) {
    std::fprintf(stderr, "no stall seen\n");
    return 1;
  }
  stallStart = dlg.ticks[bestStart].start;
  stallEnd = dlg.ticks[bestStart + bestLength - 1].start;
  std::vector<double> stalled, delivering, waitsStalled, waitsDelivering;
  for (const auto& t : dlg.ticks) {
    (t.start >= stallStart && t.start <= stallEnd ? stalled : delivering).push_back(t.ms);
  }
  for (const auto& w : responder.waits) {
    (w.served >= stallStart && w.served <= stallEnd ? waitsStalled : waitsDelivering)
        .push_back(w.ms);
  }
  const double stallSeconds = Ms(stallEnd - stallStart) / 1000;
  std::printf("camera: 25 frames/s, stalls after %d frames for %d ms\n", kFramesBeforeStall,
              stallMs);
  std::printf("run: %.2f s, %zu ticks, %d frames written (%.2f s of video)\n", seconds,
              dlg.ticks.size(), dlg.m_nFramesWritten, dlg.m_nFramesWritten / 25.0);
  std::printf("stall seen: %.2f s, %zu ticks: %.1f ticks/s\n", stallSeconds, bestLength,
              stallSeconds > 0 ? (bestLength - 1) / stallSeconds : 0);
  Report("ticks while the camera delivers", delivering);
  Report("ticks while the camera stalls", stalled);
  Report("posted events served while the camera delivers", waitsDelivering);
  Report("posted events served while the camera stalls", waitsStalled);
  return 0;
}
