// Measures frame fetching through the capture source as the frame pump does
// it, and checks what a grab promises. Lists the devices, opens one, and
// times GrabFrame three ways:
//   unpaced   grabs back to back, faster than the camera: each waits up to
//             25 ms for the camera's next frame and otherwise hands back the
//             previous one, so the time per grab is mostly the wait;
//   ready     grabs after a pause of 1.5 frame periods, so a new sample is
//             already held: the grab's own cost (run, copy, flip);
//   copy+flip the pixel work of a grab alone, on a 640x480 picture.
// It also reports the camera thread's own time per frame (conversion, and
// from the device's hand-over until the grabber holds the sample).
//
// The checks, on the frame numbers the virtual camera draws into its
// pictures (MORVANE_VIRTUAL_CAMERAS=1) and on whether each grab was new:
//   - frames never go backwards, and no frame comes twice as new (exit 3);
//   - frames do not stop: no stretch without a new frame longer than ten
//     camera periods, at least one second (exit 4);
//   - repeats only while grabbing faster than the camera: paced grabs all
//     find a new frame, but for 2% (exit 5);
//   - grabbing faster than the camera gets its frames at its rate: at least
//     90% of the frames it made in the unpaced run (exit 6).
// Exit 0 when all hold, 1 when the device cannot be opened, 2 on bad usage.
//
//   capture-bench [--device N] [--frames K] [--ready K] [--png FILE]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "bench/BenchTimes.h"
#include "capture/CaptureSource.h"
#include "platform/media/CameraThreadStats.h"
#include "platform/media/FrameCode.h"

namespace {

using bench::Clock;
using bench::Ms;
using bench::Percentile;

struct Options {
  int device = 0;
  int frames = 500;
  int ready = 100;
  std::string png;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--device" && hasValue) {
      options.device = std::atoi(argv[++i]);
    } else if (arg == "--frames" && hasValue) {
      options.frames = std::atoi(argv[++i]);
    } else if (arg == "--ready" && hasValue) {
      options.ready = std::atoi(argv[++i]);
    } else if (arg == "--png" && hasValue) {
      options.png = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--device N] [--frames K] [--ready K] [--png FILE]\n",
                   argv[0]);
      return false;
    }
  }
  return options.frames > 0 && options.ready >= 0;
}

void Report(const char* label, const std::vector<double>& times) {
  std::printf("%-10s %zu grabs: median %.3f ms, 99th percentile %.3f ms\n", label, times.size(),
              Percentile(times, 0.5), Percentile(times, 0.99));
}

// One grab as the checks see it.
struct Grab {
  double endMs;    // since the run began
  bool isNew;      // the grab made its image from a new sample
  long long code;  // the frame number drawn in it; -1 when none is readable
};

// What a run of grabs shows.
struct Findings {
  int grabs = 0, news = 0, repeats = 0;
  int readable = 0;
  long long firstCode = -1, lastCode = -1;
  int backwards = 0;        // a frame number below one seen before
  int doubled = 0;          // a new grab with the number of the last one
  double longestGapMs = 0;  // the longest time without a new frame
};

Findings Examine(const std::vector<Grab>& grabs) {
  Findings f;
  double lastNewMs = 0;
  long long newest = -1;
  for (const Grab& g : grabs) {
    ++f.grabs;
    if (g.isNew) {
      ++f.news;
      f.longestGapMs = std::max(f.longestGapMs, g.endMs - lastNewMs);
      lastNewMs = g.endMs;
    } else {
      ++f.repeats;
    }
    if (g.code < 0) continue;
    ++f.readable;
    if (f.firstCode < 0) f.firstCode = g.code;
    if (g.code < newest) ++f.backwards;
    if (g.isNew && g.code == newest) ++f.doubled;
    newest = std::max(newest, g.code);
    f.lastCode = newest;
  }
  if (!grabs.empty()) f.longestGapMs = std::max(f.longestGapMs, grabs.back().endMs - lastNewMs);
  return f;
}

// Runs `count` grabs, `pause` before each; the first grab's wait for the
// camera's first frame is not a stop.
std::vector<Grab> Run(CCameraGraph& camera, int count, std::chrono::milliseconds pause,
                      std::vector<double>& times, cv::Mat*& last) {
  std::vector<Grab> grabs;
  const Clock::time_point begin = Clock::now();
  for (int i = 0; i < count; ++i) {
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    const Clock::time_point start = Clock::now();
    cv::Mat* image = camera.GrabFrame();
    const Clock::time_point end = Clock::now();
    times.push_back(Ms(end - start));
    const bool isNew = image && camera.LastGrabWasNew();
    if (image) last = image;
    grabs.push_back({Ms(end - begin), isNew, image ? media::ReadFrameCode(*image) : -1});
  }
  return grabs;
}

// The pixel work of one grab without the graph: a sample copy and a flip.
std::vector<double> TimeCopyAndFlip(int count) {
  std::vector<uint8_t> sample(640 * 480 * 3, 77);
  cv::Mat image(480, 640, CV_8UC3);
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    std::memcpy(image.data, sample.data(), sample.size());
    cv::flip(image, image, 0);
    times.push_back(Ms(Clock::now() - start));
  }
  return times;
}

void ReportCameraThread() {
  const media::CameraThreadCounters c = media::CameraThreadStats();
  const uint64_t conversions = c.framesConverted + c.conversionsFailed;
  if (conversions > 0)
    std::printf("camera thread: %llu frames converted (%llu failed), %.3f ms each\n",
                (unsigned long long)c.framesConverted, (unsigned long long)c.conversionsFailed,
                double(c.convertNs) / 1e6 / double(conversions));
  if (c.framesDelivered > 0)
    std::printf("camera thread: %llu frames, %.3f ms each from hand-over to held%s\n",
                (unsigned long long)c.framesDelivered,
                double(c.deliverNs) / 1e6 / double(c.framesDelivered),
                c.noFreeBuffer ? " (some dropped: no free sample buffer)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  media::EnableCameraThreadStats(true);
  CCaptureSource source;
  const std::vector<std::string> names = source.ListDevices();
  for (size_t i = 0; i < names.size(); ++i) std::printf("%zu: %s\n", i, names[i].c_str());
  if (!source.OpenDevice(options.device)) {
    std::fprintf(stderr, "cannot open device %d\n", options.device);
    return 1;
  }
  CCameraGraph& camera = *source.m_pCamera;

  cv::Mat* last = nullptr;
  // The first grab waits for the stream to start; it is not one of the run.
  std::vector<double> unused;
  Run(camera, 1, std::chrono::milliseconds(0), unused, last);
  media::ResetCameraThreadStats();

  std::vector<double> unpacedTimes;
  const std::vector<Grab> unpacedGrabs =
      Run(camera, options.frames, std::chrono::milliseconds(0), unpacedTimes, last);
  const Findings unpaced = Examine(unpacedGrabs);
  const double seconds = unpacedGrabs.empty() ? 0 : unpacedGrabs.back().endMs / 1000;
  if (last) std::printf("frames: %dx%d\n", last->cols, last->rows);
  std::printf("unpaced: %d new images from %d grabs in %.2f s: %.2f frames/s, %d repeats\n",
              unpaced.news, unpaced.grabs, seconds, seconds > 0 ? unpaced.news / seconds : 0.0,
              unpaced.repeats);
  Report("unpaced", unpacedTimes);

  // The camera's period: from its frame numbers when it draws them, else
  // from the new frames seen, else 25 frames a second.
  double periodMs = 40;
  const long long made = unpaced.lastCode - unpaced.firstCode;
  if (unpaced.readable > 0 && made > 0)
    periodMs = unpacedGrabs.back().endMs / double(made);
  else if (unpaced.news > 1)
    periodMs = unpacedGrabs.back().endMs / unpaced.news;

  std::vector<double> readyTimes;
  const auto pause = std::chrono::milliseconds(std::max(1, int(periodMs * 1.5)));
  const std::vector<Grab> readyGrabs = Run(camera, options.ready, pause, readyTimes, last);
  const Findings ready = Examine(readyGrabs);
  if (!readyTimes.empty()) Report("ready", readyTimes);
  Report("copy+flip", TimeCopyAndFlip(std::max(options.ready, 100)));
  ReportCameraThread();

  if (!options.png.empty() && last) {
    if (!cv::imwrite(options.png, *last))
      std::fprintf(stderr, "cannot write %s\n", options.png.c_str());
  }

  // The checks, worst first.
  const int backwards = unpaced.backwards + ready.backwards;
  const int doubled = unpaced.doubled + ready.doubled;
  if (unpaced.readable + ready.readable > 0)
    std::printf("frame numbers: %lld to %lld, %d read, %d backwards, %d doubled\n",
                unpaced.firstCode, std::max(unpaced.lastCode, ready.lastCode),
                unpaced.readable + ready.readable, backwards, doubled);
  else
    std::printf("frame numbers: none readable (their order is checked on the virtual camera)\n");
  const double stopMs = std::max(1000.0, 10 * periodMs);
  const double longestGapMs = std::max(unpaced.longestGapMs, ready.longestGapMs);
  std::printf("camera period %.1f ms; longest time without a new frame %.0f ms\n", periodMs,
              longestGapMs);
  const double readyRepeatShare = ready.grabs ? double(ready.repeats) / ready.grabs : 0;
  std::printf("paced grabs: %d of %d repeated\n", ready.repeats, ready.grabs);
  double caught = 1;
  if (unpaced.readable > 0 && made > 0) {
    caught = double(unpaced.news) / double(made + 1);
    std::printf("unpaced grabs caught %d of the %lld frames the camera made (%.0f%%)\n",
                unpaced.news, made + 1, caught * 100);
  }

  if (backwards > 0 || doubled > 0) {
    std::printf("FAIL: frames went backwards or came twice\n");
    return 3;
  }
  if (longestGapMs > stopMs || unpaced.news == 0) {
    std::printf("FAIL: frames stopped for more than %.0f ms\n", stopMs);
    return 4;
  }
  if (readyRepeatShare > 0.02) {
    std::printf("FAIL: grabs slower than the camera got the previous frame back\n");
    return 5;
  }
  if (caught < 0.9) {
    std::printf("FAIL: grabs faster than the camera missed its frames\n");
    return 6;
  }
  std::printf("OK\n");
  return 0;
}
