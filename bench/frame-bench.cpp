// What one frame costs on its way from the camera to the screen and the
// file, stage by stage, beside the floor of each stage: the bare library
// call on the same frames in the same run.
//
//   frame-bench [--format YUYV|MJPG] [--frames K] [--seconds S]
//
// For each format (both unless one is named) a virtual camera delivers
// 640x480 at 25 frames a second through the converter a real camera uses,
// into the real recorder window on Qt's offscreen platform:
//  - camera thread: the conversion of one device frame into the sample
//    (timed on the same frames, through the same function the converter
//    calls, and as the camera thread saw it when the layer counts it);
//  - window thread: grab, record, scale, draw and present, each timed on
//    its own for K frames of a recording, then the whole tick as the
//    timer runs it, with the heap allocations of each (the video writer's
//    apart) and the pixel buffers among them;
//  - the whole program's processor time for S seconds of preview and S of
//    preview and recording on the window's own 40 ms timer, less the
//    virtual camera's own work of making its frames (a real camera's
//    driver does that), given as seconds a minute.

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <dirent.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <libyuv.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "bench/AllocationCount.h"
#include "bench/BenchDlg.h"
#include "bench/BenchTimes.h"
#include "bench/BenchWindow.h"
#include "platform/media/CameraThreadStats.h"
#include "platform/media/PixelConvert.h"
#include "platform/media/PixelFormats.h"
#include "platform/media/virtual/FrameEncoder.h"
#include "platform/media/virtual/TestPattern.h"
#include "platform/os/ProgramPath.h"
#include "platform/os/SteadyClock.h"
#include "platform/ui/WinApp.h"
#include "recorder/MorvaneDlg.h"

namespace {

using bench::AllocationCounts;
using bench::BenchDlg;
using bench::Clock;
using bench::Mean;
using bench::Ms;
using bench::Percentile;
using bench::WhenShown;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCameraFps = 25;
constexpr auto kCameraPeriod = std::chrono::milliseconds(1000 / kCameraFps);
// Distinct frames the floors cycle through.
constexpr int kFloorFrames = 50;
constexpr int kFloorRounds = 300;

struct Options {
  std::vector<std::string> formats{"YUYV", "MJPG"};
  int frames = 250;
  int seconds = 20;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--format" && hasValue) {
      options.formats = {argv[++i]};
    } else if (arg == "--frames" && hasValue) {
      options.frames = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && hasValue) {
      options.seconds = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--format YUYV|MJPG] [--frames K] [--seconds S]\n", argv[0]);
      return false;
    }
  }
  for (const std::string& format : options.formats)
    if (format != "YUYV" && format != "MJPG") return false;
  return options.frames > 0 && options.seconds > 0;
}

// Per-frame figures of one stage.
struct Stage {
  std::vector<double> ms;
  long long allocations = 0;
  long long pixelBuffers = 0;
  int frames = 0;

  void Add(Clock::duration took, AllocationCounts made) {
    ms.push_back(Ms(took));
    allocations += made.all;
    pixelBuffers += made.pixelBuffers;
    ++frames;
  }
  double Median() const { return Percentile(ms, 0.5); }
  double PerFrame(long long n) const { return frames ? double(n) / frames : 0; }
};

struct Measured {
  Clock::duration took{};
  AllocationCounts made;
};

// Times `step` and counts what it allocates on this thread.
template <typename Step>
Measured Measure(Step&& step) {
  const AllocationCounts before = bench::ThreadAllocations();
  const Clock::time_point start = Clock::now();
  step();
  const Clock::duration took = Clock::now() - start;
  return {took, bench::ThreadAllocations() - before};
}

template <typename Step>
void Timed(Stage& stage, Step&& step) {
  const Measured m = Measure(step);
  stage.Add(m.took, m.made);
}

// The fastest of `rounds` runs of `step` over the frames, per frame (ms):
// the floor a stage can reach on this machine.
double FloorMs(int rounds, const std::function<void(int)>& step) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const Clock::time_point start = Clock::now();
    step(i % kFloorFrames);
    times.push_back(Ms(Clock::now() - start));
  }
  return Percentile(times, 0.5);
}

// The frames a camera in `format` delivers, made as the virtual camera makes them.
struct DeviceFrames {
  uint32_t fourcc = 0;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<cv::Mat> pictures;  // BGR, top row first
  double productionMs = 0;        // the virtual camera's own work per frame
};

DeviceFrames MakeFrames(const std::string& name) {
  DeviceFrames made;
  made.fourcc = media::FindPixelFormat(name)->fourcc;
  std::vector<double> times;
  for (int i = 0; i < kFloorFrames; ++i) {
    cv::Mat picture(kHeight, kWidth, CV_8UC3);
    std::vector<uint8_t> frame;
    const Clock::time_point start = Clock::now();
    media::DrawTestPattern(picture, uint32_t(i));
    media::EncodeFrame(picture, made.fourcc, frame);
    times.push_back(Ms(Clock::now() - start));
    made.frames.push_back(std::move(frame));
    made.pictures.push_back(picture);
  }
  made.productionMs = Percentile(times, 0.5);
  return made;
}

struct Floors {
  double convert = 0;  // one conversion into a bottom-up sample
  double copy = 0;     // one copy of a sample
  double flip = 0;     // one vertical flip in place
  double write = 0;    // the video writer's write
  double resize = 0;   // the preview's scaling, the faster of threaded and not
  double resizeThreaded = 0;
  double resizeSingle = 0;
  double to32 = 0;              // 24-bit canvas to the display's 32-bit pixels
  double present = 0;           // a 32-bit picture painted into another
  double converter = 0;         // the project's converter on the same frames
  double writeAllocations = 0;  // the writer's, a frame
  double writePixelBuffers = 0;
};

Floors MeasureFloors(const DeviceFrames& in, cv::Size canvas, const std::string& folder) {
  Floors floors;
  const media::VideoFormat format{in.fourcc,
                                  kWidth,
                                  kHeight,
                                  in.fourcc == media::kPixYUYV ? uint32_t(kWidth * 2) : 0,
                                  uint32_t(in.frames[0].size()),
                                  1,
                                  kCameraFps};
  const size_t stride = media::Rgb24Stride(kWidth);
  std::vector<uint8_t> sample(media::Rgb24SampleBytes(kWidth, kHeight));
  std::vector<uint8_t> copy(sample.size());

  if (in.fourcc == media::kPixYUYV) {
    // This libyuv has no YUY2ToRGB24: each line goes through a 32-bit line
    // that stays in the cache, into the sample's bottom-up row.
    std::vector<uint8_t> line(size_t(kWidth) * 4);
    floors.convert = FloorMs(kFloorRounds, [&](int i) {
      const uint8_t* src = in.frames[size_t(i)].data();
      for (int y = 0; y < kHeight; ++y) {
        libyuv::YUY2ToARGB(src + size_t(y) * kWidth * 2, kWidth * 2, line.data(), kWidth * 4,
                           kWidth, 1);
        libyuv::ARGBToRGB24(line.data(), kWidth * 4, sample.data() + (kHeight - 1 - y) * stride,
                            int(stride), kWidth, 1);
      }
    });
  } else {
    tjhandle decoder = tjInitDecompress();
    floors.convert = FloorMs(kFloorRounds, [&](int i) {
      const std::vector<uint8_t>& jpeg = in.frames[size_t(i)];
      tjDecompress2(decoder, jpeg.data(), jpeg.size(), sample.data(), kWidth, int(stride), kHeight,
                    TJPF_BGR, TJFLAG_BOTTOMUP);
    });
    tjDestroy(decoder);
  }
  // The converter the camera thread keeps, decoder and all.
  media::PixelConverter converter;
  floors.converter = FloorMs(kFloorRounds, [&](int i) {
    const std::vector<uint8_t>& frame = in.frames[size_t(i)];
    converter.Convert(format, frame.data(), frame.size(), sample.data(), sample.size());
  });
  // Copies and flips read pictures the cache does not hold, as a frame
  // from the camera's thread is.
  std::vector<std::vector<uint8_t>> samples(kFloorFrames, sample);
  floors.copy = FloorMs(kFloorRounds, [&](int i) {
    std::memcpy(copy.data(), samples[size_t(i)].data(), sample.size());
  });
  floors.flip = FloorMs(kFloorRounds, [&](int i) {
    cv::Mat image(kHeight, kWidth, CV_8UC3, samples[size_t(i)].data(), stride);
    cv::flip(image, image, 0);
  });

  cv::Mat scaled(canvas, CV_8UC3);
  // OpenCV's own pool (its default size), then this thread alone, as the
  // preview runs it.
  cv::setNumThreads(-1);
  floors.resizeThreaded = FloorMs(kFloorRounds, [&](int i) {
    cv::resize(in.pictures[size_t(i)], scaled, canvas, 0, 0, cv::INTER_LINEAR);
  });
  cv::setNumThreads(0);
  floors.resizeSingle = FloorMs(kFloorRounds, [&](int i) {
    cv::resize(in.pictures[size_t(i)], scaled, canvas, 0, 0, cv::INTER_LINEAR);
  });
  floors.resize = std::min(floors.resizeThreaded, floors.resizeSingle);

  QImage argb(canvas.width, canvas.height, QImage::Format_RGB32);
  floors.to32 = FloorMs(kFloorRounds, [&](int) {
    libyuv::RGB24ToARGB(scaled.data, int(scaled.step), argb.bits(), int(argb.bytesPerLine()),
                        canvas.width, canvas.height);
  });
  QImage screen(canvas.width, canvas.height, QImage::Format_RGB32);
  floors.present = FloorMs(kFloorRounds, [&](int) {
    QPainter painter(&screen);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, argb);
  });

  cv::VideoWriter writer(folder + "/floor.avi", cv::CAP_FFMPEG,
                         cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), kCameraFps,
                         cv::Size(kWidth, kHeight), true);
  if (writer.isOpened()) {
    const AllocationCounts before = bench::ThreadAllocations();
    floors.write = FloorMs(kFloorRounds, [&](int i) { writer.write(in.pictures[size_t(i)]); });
    const AllocationCounts made = bench::ThreadAllocations() - before;
    floors.writeAllocations = double(made.all) / kFloorRounds;
    floors.writePixelBuffers = double(made.pixelBuffers) / kFloorRounds;
  }
  return floors;
}

// Runs the event loop for `duration`, as the program's loop runs between ticks.
void RunEventLoopFor(Clock::duration duration) {
  QEventLoop loop;
  QTimer::singleShot(int(std::chrono::ceil<std::chrono::milliseconds>(duration).count()),
                     Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Processor time of the whole process and of the window's thread, seconds.
struct CpuTimes {
  double process = 0;
  double window = 0;
};

double TaskSeconds(const std::string& statPath) {
  std::ifstream file(statPath);
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Fields after the command name, which may hold spaces: state is field 3,
  // utime and stime fields 14 and 15.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::atof(field.c_str());
  return ticks / double(sysconf(_SC_CLK_TCK));
}

CpuTimes ReadCpu() {
  CpuTimes times;
  times.process = TaskSeconds("/proc/self/stat");
  times.window = TaskSeconds("/proc/self/task/" + std::to_string(getpid()) + "/stat");
  return times;
}

struct WindowFigures {
  bool ok = false;
  cv::Size canvas;
  Stage grab, record, scale, draw, present;
  Stage tick;                        // the whole tick, as OnTimer runs it
  long long cameraPixelBuffers = 0;  // allocated off the window's thread
  int cameraFrames = 0;
  media::CameraThreadCounters camera;  // as the camera thread counted them
  double previewCpuPerMinute = 0;
  double recordingCpuPerMinute = 0;
  double previewWindowCpuPerMinute = 0;
  double recordingWindowCpuPerMinute = 0;
  int cpuFramesPreview = 0;
};

// Waits for the camera's first frame, so later grabs find one held.
bool FirstFrame(BenchDlg& dlg) {
  for (int i = 0; i < 100; ++i) {
    if (dlg.m_pSource->m_pCamera->GrabFrame() != nullptr &&
        dlg.m_pSource->m_pCamera->LastGrabWasNew())
      return true;
  }
  return false;
}

// The tick's steps one by one, in the tick's order, during a recording.
// Each grab finds a new sample held: the loop runs a camera period after
// the last grab before the next.
bool TimeStages(BenchDlg& dlg, int frames, WindowFigures& figures) {
  CCameraGraph* camera = dlg.m_pSource->m_pCamera;
  int misses = 0;
  while (figures.grab.frames < frames) {
    RunEventLoopFor(kCameraPeriod + std::chrono::milliseconds(2));
    cv::Mat* frame = nullptr;
    const Measured grab = Measure([&] {
      dlg.m_tickTime = os::SteadyNow();  // as the tick reads the pace clock
      frame = camera->GrabFrame();
      if (frame != nullptr && camera->LastGrabWasNew()) {
        cv::Mat& image = dlg.FullSizeFrame(*frame);
        dlg.m_pDisplayFrame->SetData(image.data, image.step);
        dlg.m_bFrameShown = true;
        dlg.m_bIndicatorDrawn = false;
      }
    });
    if (frame == nullptr || !camera->LastGrabWasNew()) {
      if (++misses > 50) return false;
      continue;
    }
    figures.grab.Add(grab.took, grab.made);
    Timed(figures.record, [&] { dlg.RecordFrame(); });
    Timed(figures.scale, [&] { dlg.m_preview.ShowImage(dlg.m_pDisplayFrame->Image()); });
    Timed(figures.draw, [&] { dlg.m_preview.Redraw(); });
    Timed(figures.present, [&] { QCoreApplication::processEvents(); });
    if (++dlg.m_nTickInSecond == dlg.m_nFrameRate) dlg.m_nTickInSecond = 0;
  }
  return true;
}

// Whole ticks as the timer runs them, during a recording.
bool TimeTicks(BenchDlg& dlg, int frames, WindowFigures& figures) {
  int misses = 0;
  media::ResetCameraThreadStats();
  const AllocationCounts processBefore = bench::ProcessAllocations();
  const AllocationCounts threadBefore = bench::ThreadAllocations();
  while (figures.tick.frames < frames) {
    RunEventLoopFor(kCameraPeriod + std::chrono::milliseconds(2));
    const int before = dlg.m_nFramesWritten;
    const Measured one = Measure([&] { dlg.OnTimer(0); });
    if (dlg.m_nFramesWritten == before + 1 && dlg.m_pSource->m_pCamera->LastGrabWasNew()) {
      figures.tick.Add(one.took, one.made);
    } else if (++misses > 50) {
      return false;
    }
  }
  // What the other threads (the camera's) allocated meanwhile.
  const AllocationCounts all = bench::ProcessAllocations() - processBefore;
  const AllocationCounts mine = bench::ThreadAllocations() - threadBefore;
  figures.cameraPixelBuffers = all.pixelBuffers - mine.pixelBuffers;
  figures.cameraFrames = figures.tick.frames + misses;
  figures.camera = media::CameraThreadStats();
  return true;
}

// The window on its own timer, as the program runs it.
void MeasureCpu(BenchDlg& dlg, int seconds, WindowFigures& figures) {
  const auto run = [&](double& perMinute, double& windowPerMinute) {
    const CpuTimes before = ReadCpu();
    const Clock::time_point start = Clock::now();
    RunEventLoopFor(std::chrono::seconds(seconds));
    const double wall = Ms(Clock::now() - start) / 1000;
    const CpuTimes after = ReadCpu();
    perMinute = (after.process - before.process) * 60 / wall;
    windowPerMinute = (after.window - before.window) * 60 / wall;
  };
  dlg.SetTimer(0, 40, nullptr);
  run(figures.previewCpuPerMinute, figures.previewWindowCpuPerMinute);
  dlg.OnStartRecording();
  run(figures.recordingCpuPerMinute, figures.recordingWindowCpuPerMinute);
  if (dlg.m_bRecording) dlg.OnStopRecording();
  dlg.KillTimer(0);
}

void RunInWindow(BenchDlg& dlg, const Options& options, WindowFigures& figures) {
  if (!dlg.OpenCamera(-1, "bench").empty() && FirstFrame(dlg)) {
    CRect client;
    dlg.m_preview.GetClientRect(&client);
    figures.canvas = cv::Size(client.Width(), client.Height());
    dlg.OnStartRecording();
    figures.ok = dlg.m_bRecording && TimeStages(dlg, options.frames, figures) &&
                 TimeTicks(dlg, options.frames, figures);
    if (dlg.m_bRecording) dlg.OnStopRecording();
    if (figures.ok) MeasureCpu(dlg, options.seconds, figures);
  }
  dlg.EndDialog(IDCANCEL);
}

void Row(const char* name, const Stage& stage, double floor) {
  std::printf("| %-30s | %8.3f | %8.3f | %5.2fx | %8.1f%s | %6.2f |\n", name, stage.Median(),
              Percentile(stage.ms, 0.99), floor > 0 ? stage.Median() / floor : 0,
              stage.PerFrame(stage.allocations), "", stage.PerFrame(stage.pixelBuffers));
}

void Report(const std::string& format, const DeviceFrames& frames, const Floors& f,
            const WindowFigures& w) {
  std::printf("\n## %s 640x480 at %d frames/s, preview %dx%d\n\n", format.c_str(), kCameraFps,
              w.canvas.width, w.canvas.height);
  std::printf("floors (median ms a frame, bare library calls on the same frames):\n");
  std::printf("  conversion to a bottom-up sample (%s): %.3f\n",
              format == "YUYV" ? "libyuv" : "TurboJPEG", f.convert);
  std::printf("  copy of a sample: %.3f\n", f.copy);
  std::printf("  flip in place: %.3f\n", f.flip);
  std::printf("  video writer's write: %.3f\n", f.write);
  std::printf("  resize: %.3f (OpenCV's threads: %.3f, one thread: %.3f)\n", f.resize,
              f.resizeThreaded, f.resizeSingle);
  std::printf("  24 to 32 bits (libyuv): %.3f\n", f.to32);
  std::printf("  32-bit picture painted (QPainter): %.3f\n", f.present);
  std::printf("camera thread:\n");
  std::printf("  the project's converter on the same frames: %.3f ms (%.2fx its floor)\n",
              f.converter, f.convert > 0 ? f.converter / f.convert : 0);
  const media::CameraThreadCounters& c = w.camera;
  if (c.framesConverted > 0 && c.framesDelivered > 0) {
    std::printf(
        "  live, as the camera thread counted %llu frames: conversion %.3f ms, "
        "dequeue to held sample %.3f ms (means), %llu failed, %llu without a free buffer\n",
        (unsigned long long)c.framesConverted,
        double(c.convertNs) / 1e6 / double(c.framesConverted),
        double(c.deliverNs) / 1e6 / double(c.framesDelivered),
        (unsigned long long)c.conversionsFailed, (unsigned long long)c.noFreeBuffer);
  }
  const double offWindow = w.cameraFrames ? double(w.cameraPixelBuffers) / w.cameraFrames : 0;
  std::printf(
      "  pixel buffers allocated off the window's thread: %.2f a frame, of which the "
      "video writer's own: %.2f; the camera thread's: %.2f\n",
      offWindow, f.writePixelBuffers, std::max(0.0, offWindow - f.writePixelBuffers));
  std::printf("  the virtual camera's own making of a frame (not the recorder's): %.3f ms\n",
              frames.productionMs);
  std::printf("\nwindow thread (%d frames of a recording):\n\n", w.grab.frames);
  std::printf("| %-30s | %8s | %8s | %6s | %17s | %6s |\n", "stage", "median", "p99", "floor",
              "allocations/frame", "pixbuf");
  std::printf("|---|---|---|---|---|---|\n");
  Row("grab (copy + flip)", w.grab, f.copy + f.flip);
  Row("record (queue copy, indicator)", w.record, f.copy);
  Row("scale", w.scale, f.resize);
  Row("draw (to 32 bits, blit)", w.draw, f.to32);
  Row("present (paint)", w.present, f.present);
  // The writer encodes on a thread of its own: the tick copies the frame
  // into its queue.
  const double tickFloor = f.copy + f.flip + f.copy + f.resize + f.to32;
  Row("whole tick (OnTimer)", w.tick, tickFloor);
  const double outsideWriter =
      w.tick.PerFrame(w.tick.allocations) - w.record.PerFrame(w.record.allocations);
  std::printf("\ntick floor (copy + flip + queue copy + resize + 24 to 32 bits): %.3f ms\n",
              tickFloor);
  std::printf(
      "writer's thread: the video writer's write, %.3f ms and %.1f allocations a frame "
      "(the bare call)\n",
      f.write, f.writeAllocations);
  std::printf("tick median / floor: %.2fx\n", tickFloor > 0 ? w.tick.Median() / tickFloor : 0);
  std::printf(
      "allocations a tick: %.1f, of which the recording step's: %.1f, "
      "outside it: %.1f\n",
      w.tick.PerFrame(w.tick.allocations), w.record.PerFrame(w.record.allocations), outsideWriter);
  std::printf("\nwhole program, processor seconds a minute (window's own timer, %s):\n",
              "virtual camera at 25 frames/s");
  const double production = frames.productionMs * kCameraFps * 60 / 1000;
  std::printf("  preview: %.2f (window thread %.2f); less the camera's making of frames: %.2f\n",
              w.previewCpuPerMinute, w.previewWindowCpuPerMinute,
              w.previewCpuPerMinute - production);
  std::printf("  preview + recording: %.2f (window thread %.2f); less the camera's making: %.2f\n",
              w.recordingCpuPerMinute, w.recordingWindowCpuPerMinute,
              w.recordingCpuPerMinute - production);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  bench::ScratchFolder scratch("frame-bench");
  if (scratch.Path().empty()) return 1;
  os::SetProgramFilePathForTesting(scratch.Path() + "/morvane");
  bench::UseOffscreenUnlessNamed();

  media::EnableCameraThreadStats(true);
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  CWinApp app;
  bench::UseProgramResourcesAndPrintBoxes();
  int status = 0;
  for (const std::string& format : options.formats) {
    // The device list reads it afresh each time.
    const std::string camera = "bench:" + format + ":640x480@25";
    setenv("MORVANE_VIRTUAL_CAMERAS", camera.c_str(), 1);
    const DeviceFrames frames = MakeFrames(format);
    WindowFigures figures;
    {
      BenchDlg dlg;
      WhenShown(dlg, [&] { RunInWindow(dlg, options, figures); });
      dlg.DoModal();
    }
    if (!figures.ok) {
      std::fprintf(stderr, "%s: the window's run failed\n", format.c_str());
      status = 1;
      continue;
    }
    const Floors floors = MeasureFloors(frames, figures.canvas, scratch.Path());
    Report(format, frames, floors, figures);
  }
  return status;
}
