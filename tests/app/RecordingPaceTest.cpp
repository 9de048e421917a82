// A recording keeps the clock's pace when ticks come late or are lost (a
// write that blocked, a busy machine): a late tick writes the frames the
// clock owes, the newest repeated and without the indicator; a lag of up to
// five frames is jitter that repeats nothing.
#include <chrono>

#include "RecorderFixture.h"
#include "RecordingReadBack.h"

using namespace uitest;
using namespace std::chrono_literals;

namespace {

struct LateTicks {
  const char* name;
  // The time between one tick and the next, from the tick of the first
  // frame; every tick brings the camera's next frame.
  std::vector<std::chrono::milliseconds> gaps;
  std::vector<long long> numbers;  // in the file
};

std::vector<long long> Concat(std::initializer_list<std::vector<long long>> parts) {
  std::vector<long long> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class RecordingPaceTest : public RecorderTest, public ::testing::WithParamInterface<LateTicks> {};

TEST_P(RecordingPaceTest, LateTicksWriteWhatTheClockOwes) {
  const LateTicks& c = GetParam();
  Run([&] {
    OpenCameraForTicks("0");
    Tick(0);
    Click(IDC_START_RECORDING);
    Tick(1);
    uint32_t n = 2;
    for (const auto gap : c.gaps) {
      Elapse(gap);
      Tick(n++);
    }
    Click(IDC_STOP_RECORDING);
  });
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  const Recording recording = ReadBack(files[0]);
  EXPECT_EQ(recording.numbers, c.numbers);
  EXPECT_EQ(recording.framesWithIndicator, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, RecordingPaceTest,
    ::testing::Values(LateTicks{"OnTime", {40ms, 40ms, 40ms}, Numbers(1, 4)},
                      // 115 ms and 120 ms: late, then early, by less than a period.
                      LateTicks{"Jitter", {40ms, 75ms, 5ms, 40ms}, Numbers(1, 5)},
                      // Ticks lost one at a time leave the recording up to five frames
                      // behind the clock, and repeat nothing.
                      LateTicks{
                          "FiveLost", {40ms, 80ms, 80ms, 80ms, 80ms, 80ms, 40ms}, Numbers(1, 8)},
                      // Six lost in a row: 280 ms owe seven frames, the tick writes its
                      // own and one more.
                      LateTicks{"SixInARow", {40ms, 280ms, 40ms}, Concat({Numbers(1, 3), {3, 4}})},
                      // A write blocked for a second: frame 2's tick comes 1 s after
                      // frame 1's and owes 25 frames; five frames of lag stay.
                      LateTicks{"BlockedForASecond",
                                {1000ms, 40ms},
                                Concat({{1}, std::vector<long long>(20, 2), {3}})}),
    [](const ::testing::TestParamInfo<LateTicks>& info) { return info.param.name; });

TEST_F(RecorderTest, AMinuteWithLostTicksHolds1500FramesAndEndsWithTheMinute) {
  int ticks = 0;
  std::chrono::milliseconds elapsed{};
  Run([&] {
    OpenCameraForTicks("1");
    Tick(0);
    Click(IDC_START_RECORDING);
    Tick(1);
    for (uint32_t n = 2; dlg_->m_bRecording && n < 3000; ++n) {
      // Every seventh tick comes two periods late: the machine is busy.
      const auto gap = n % 7 == 0 ? 120ms : 40ms;
      Elapse(gap);
      elapsed += gap;
      Tick(n);
      ++ticks;
    }
  });
  const std::vector<std::string> files = RecordingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadBack(files[0]).frames, 1500);
  // Stopped by the frame limit within a few periods of the minute.
  EXPECT_GE(elapsed, 59'900ms);
  EXPECT_LE(elapsed, 60'300ms);
  EXPECT_LT(ticks, 1400) << "fewer ticks than frames: the late ones made up the rest";
}

}  // namespace
