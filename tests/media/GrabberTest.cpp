// The sample grabber's held sample and its one-shot completion, through a
// running graph.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "media/GraphFixture.h"
#include "platform/media/PixelConvert.h"

namespace {

using graphtest::GraphTest;
using graphtest::TestGraph;

// A uniform 8x4 YUYV frame of one luma, for tests that only care that a sample came.
std::vector<uint8_t> Frame(uint8_t luma) { return fake::YuyvFrame(8, 4, luma, luma); }

// A run completes at once on a sample that is held but not yet copied out, and otherwise on the
// next sample to come; E_ABORT means it has not completed yet.
TEST_F(GraphTest, OneShotCompletesOnASampleNotYetCopiedOut) {
  TestGraph& g = Make(fake::NewDevice(media::kPixYUYV, 8, 4));
  ASSERT_EQ(g.ConnectAll(), S_OK);

  EXPECT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.CompletedNow(), E_ABORT) << "no sample yet";
  g.device->Push(Frame(50));
  EXPECT_EQ(g.CompletedNow(), S_OK) << "the first sample completes the run";

  // Nobody copied that sample (as when a grab stopped waiting before it came).
  EXPECT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.CompletedNow(), S_OK) << "a sample not yet taken completes at once";
  g.CurrentSample();
  EXPECT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.CompletedNow(), E_ABORT) << "that sample was taken already";
  g.device->Push(Frame(60));
  EXPECT_EQ(g.CompletedNow(), S_OK) << "an armed run completes when the next sample comes";
  g.CurrentSample();

  // Frame 70 comes between runs and stays held uncopied, so the next Run completes without
  // waiting.
  g.device->Push(Frame(70));
  EXPECT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.CompletedNow(), S_OK) << "a newer sample was already held";
  g.CurrentSample();
  // Two frames come before one copy. The copy takes 90, so 80 is never due and the following run
  // has nothing to complete on.
  g.device->Push(Frame(80));
  g.device->Push(Frame(90));
  g.CurrentSample();  // takes the newest: nothing older is due any more
  EXPECT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.CompletedNow(), E_ABORT);
  g.control->Stop();
}

// The grabber holds the converter's buffer itself: frames that fail part-way
// through their decoding (written into another buffer of the pool) neither
// complete a run nor touch the sample held, however many come.
TEST_F(GraphTest, AFrameThatFailsPartWayNeverReachesTheHeldSample) {
  constexpr int kWidth = 64, kHeight = 48;
  auto state = fake::NewDevice(media::kPixMJPG, kWidth, kHeight);
  // Room for a decoded frame: 64 x 48 x 3 = 9216 bytes.
  state->format.sizeImage = kWidth * kHeight * 3;
  TestGraph& g = Make(state);
  ASSERT_EQ(g.ConnectAll(), S_OK);
  auto jpeg = [&](cv::Scalar colour) {
    std::vector<uint8_t> bytes;
    cv::imencode(".jpg", cv::Mat(kHeight, kWidth, CV_8UC3, colour), bytes);
    return bytes;
  };
  const std::vector<uint8_t> good = jpeg(cv::Scalar(200, 20, 20));
  // Decodes its upper rows, then the scan ends early: a warning, a failure.
  cv::Mat noise(kHeight, kWidth, CV_8UC3);
  cv::randu(noise, 0, 256);
  std::vector<uint8_t> cut;
  cv::imencode(".jpg", noise, cut);
  // Finds the start-of-scan marker FF DA, keeps half of what follows it and closes with the
  // end-of-image marker FF D9, so the header is whole and the scan is cut short.
  size_t scan = 0;
  while (scan + 1 < cut.size() && !(cut[scan] == 0xFF && cut[scan + 1] == 0xDA)) ++scan;
  cut.resize(scan + (cut.size() - scan) / 2);
  cut.insert(cut.end(), {0xFF, 0xD9});
  // The sample the grabber should hold after the good frame, converted directly for comparison.
  media::VideoFormat format{media::kPixMJPG, kWidth, kHeight};
  std::vector<uint8_t> expected(media::Rgb24SampleBytes(kWidth, kHeight));
  ASSERT_TRUE(media::ConvertToRgb24Sample(format, good.data(), good.size(), expected.data(),
                                          expected.size()));

  g.control->Run();
  g.device->Push(good);
  EXPECT_EQ(g.CompletedNow(), S_OK);
  for (int i = 0; i < 6; ++i) g.device->Push(cut);  // more than the pool has buffers
  EXPECT_EQ(g.CurrentSample(), expected);
  EXPECT_EQ(g.control->Run(), S_OK);
  g.device->Push(cut);
  EXPECT_EQ(g.CompletedNow(), E_ABORT) << "a failed frame is no new sample";
  EXPECT_EQ(g.CurrentSample(), expected);
  g.device->Push(jpeg(cv::Scalar(20, 20, 200)));
  EXPECT_EQ(g.CompletedNow(), S_OK);
  EXPECT_NE(g.CurrentSample(), expected);
  g.control->Stop();
}

// Waiting on a graph that is not running returns VFW_E_WRONG_STATE and still zeroes the code,
// which is preset to 7 so the write can be seen.
TEST_F(GraphTest, WaitingOnAStoppedGraphIsAWrongState) {
  TestGraph& g = Make(fake::NewDevice(media::kPixYUYV, 8, 4));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  long code = 7;
  EXPECT_EQ(g.events->WaitForCompletion(INFINITE, &code), VFW_E_WRONG_STATE);
  EXPECT_EQ(code, 0);
  g.control->Run();
  g.device->Push(Frame(50));
  g.control->Stop();
  EXPECT_EQ(g.events->WaitForCompletion(INFINITE, &code), VFW_E_WRONG_STATE);
}

// A null buffer only reports the size, and a buffer with nothing held is a wrong state. A size
// below the sample (95 < 96) gives E_OUTOFMEMORY and leaves the 0xAB fill untouched.
TEST_F(GraphTest, CurrentBufferNeverWritesMoreThanItIsGiven) {
  TestGraph& g = Make(fake::NewDevice(media::kPixYUYV, 8, 4));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  long bytes = 99;
  uint8_t buffer[128];
  EXPECT_EQ(g.grabber->GetCurrentBuffer(&bytes, nullptr), S_OK);
  EXPECT_EQ(bytes, 0) << "nothing held yet";
  EXPECT_EQ(g.grabber->GetCurrentBuffer(&bytes, buffer), VFW_E_WRONG_STATE);

  g.control->Run();
  g.device->Push(Frame(50));
  EXPECT_EQ(g.grabber->GetCurrentBuffer(&bytes, nullptr), S_OK);
  EXPECT_EQ(bytes, 96) << "8x4 RGB24: rows of 24 bytes";

  std::memset(buffer, 0xAB, sizeof buffer);
  bytes = 95;
  EXPECT_EQ(g.grabber->GetCurrentBuffer(&bytes, buffer), E_OUTOFMEMORY);
  for (uint8_t b : buffer) ASSERT_EQ(b, 0xAB) << "written although it did not fit";

  bytes = sizeof buffer;
  EXPECT_EQ(g.grabber->GetCurrentBuffer(&bytes, buffer), S_OK);
  EXPECT_EQ(bytes, 96);
  // The byte just past the 96 copied still holds the fill, so the copy stopped at the sample's
  // size although 128 bytes were offered.
  EXPECT_EQ(buffer[96], 0xAB);
  g.control->Stop();
}

TEST_F(GraphTest, UnpluggedDeviceAbortsTheWaitAndTheGraphStillStops) {
  TestGraph& g = Make(fake::NewDevice(media::kPixYUYV, 8, 4));
  ASSERT_EQ(g.ConnectAll(), S_OK);
  g.control->Run();
  g.device->Push(Frame(50));
  // The unplug comes after frame 50 was held. The first wait completes on that sample, and the
  // next gets EC_ERRORABORT instead of blocking.
  g.device->Unplug();
  EXPECT_EQ(g.control->Run(), S_OK);
  long code = 0;
  EXPECT_EQ(g.events->WaitForCompletion(INFINITE, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE) << "the sample that came before the end is still delivered";
  EXPECT_EQ(g.CurrentSample().size(), 96u);
  EXPECT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.events->WaitForCompletion(INFINITE, &code), S_OK) << "an ended stream must not hang";
  EXPECT_EQ(code, EC_ERRORABORT);

  // The end is an event for the graph's owner, taken once.
  intptr_t cause = 0;
  intptr_t unused = 0;
  // The abort is posted once, with ENODEV as an HRESULT in its first parameter. A second GetEvent
  // with timeout 0 finds nothing left.
  EXPECT_EQ(g.events->GetEvent(&code, &cause, &unused, 0), S_OK);
  EXPECT_EQ(code, EC_ERRORABORT);
  EXPECT_EQ(HRESULT(cause), media::HResultFromErrno(ENODEV));
  EXPECT_EQ(g.events->GetEvent(&code, &cause, &unused, 0), E_ABORT);

  EXPECT_EQ(g.control->Stop(), S_OK);
  EXPECT_TRUE(FAILED(g.control->Run())) << "a device that is gone cannot start again";
  EXPECT_EQ(g.events->WaitForCompletion(INFINITE, &code), VFW_E_WRONG_STATE);
  EXPECT_EQ(g.CurrentSample().size(), 96u) << "the last sample is still held";
}

// A device that streams on a thread of its own, as real ones do, until it
// is stopped or `framesBeforeLoss` frames have gone out.
class StreamingDevice : public media::CaptureDevice {
 public:
  // Counts itself in the shared devicesAlive, so the test can see the graph destroy it.
  StreamingDevice(std::shared_ptr<fake::DeviceState> state, int framesBeforeLoss)
      : state_(std::move(state)), framesBeforeLoss_(framesBeforeLoss) {
    ++state_->devicesAlive;
  }
  ~StreamingDevice() override {
    Stop();
    --state_->devicesAlive;
  }
  int GetFormat(media::VideoFormat& current) override {
    current = state_->format;
    return 0;
  }
  // Ignores what is asked and reports the state's 8x4 YUYV format as applied, so the graph
  // connects with it.
  int SetFormat(const media::VideoFormat&, media::VideoFormat& applied) override {
    applied = state_->format;
    return 0;
  }
  std::vector<media::VideoInput> Inputs() override { return {}; }
  int SelectInput(int) override { return 0; }
  // Returns at once. The thread copies the handlers and sends a frame about every millisecond, and
  // at frame framesBeforeLoss it calls onEnd(ENODEV) and sends no more. Stop joins it, so no
  // handler runs after Stop returns.
  int Start(FrameHandler onFrame, EndHandler onEnd) override {
    stop_ = false;
    thread_ = std::thread([this, onFrame, onEnd] {
      const std::vector<uint8_t> frame = fake::YuyvFrame(8, 4, 100, 100);
      for (int n = 0; !stop_; ++n) {
        if (n == framesBeforeLoss_) {
          onEnd(ENODEV);
          return;
        }
        onFrame(media::FrameView{frame.data(), frame.size(), uint64_t(n)});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the device's own pace
      }
    });
    return 0;
  }
  void Stop() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::shared_ptr<fake::DeviceState> state_;
  int framesBeforeLoss_;
  // Atomic because Stop writes it on the caller's thread while the device thread reads it every
  // frame.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(StreamingGraphTest, CompletesOnFramesFromTheDeviceThreadUntilItIsLost) {
  auto state = fake::NewDevice(media::kPixYUYV, 8, 4);
  {
    // Built outside the fixture, so the graph and its devices are gone before devicesAlive is
    // checked at the end.
    TestGraph g(state);
    // Swap in a threaded device: a second capture filter in place of the first.
    g.graph->RemoveFilter(g.source);
    // Releasing the removed source leaves the new capture filter, with the threaded device
    // attached, as the graph's only source.
    g.source.Release();
    CoCreateInstance(CLSID_VideoCaptureFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(&g.source));
    CComPtr<media::ICaptureDeviceFilter> attach;
    g.source->QueryInterface(media::IID_ICaptureDeviceFilter, reinterpret_cast<void**>(&attach));
    attach->AttachDevice(std::make_unique<StreamingDevice>(state, 40));
    g.graph->AddFilter(g.source, L"Capture Filter");
    ASSERT_EQ(g.ConnectAll(), S_OK);

    long code = 0;
    int completions = 0;
    // Bounded waits only: each frame comes within milliseconds.
    while (completions < 60) {
      // Each pass arms one run. A completion needs a sample, so at most the 40 frames sent can
      // complete before the wait reports EC_ERRORABORT; the limit of 60 only bounds the loop.
      g.control->Run();
      ASSERT_EQ(g.events->WaitForCompletion(10'000, &code), S_OK);
      if (code == EC_ERRORABORT) break;
      ++completions;
      EXPECT_EQ(g.CurrentSample().size(), 96u);
    }
    EXPECT_EQ(code, EC_ERRORABORT) << "the device was lost after 40 frames";
    EXPECT_GE(completions, 1);
    EXPECT_LE(completions, 40);
    g.control->Stop();
  }
  // Zero once the graph is destroyed: the threaded device was freed with its filter, and its
  // destructor's Stop joined the thread.
  EXPECT_EQ(state->devicesAlive, 0);
}

}  // namespace
