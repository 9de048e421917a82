// No pixel buffer is allocated per frame on the camera thread: after the
// first frames, frames through the capture graph make no large allocation
// (the converter writes into its pool, the grabber holds a reference or
// reuses its copy's storage). Counts allocations through operator new, which
// this program replaces.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "media/GraphFixture.h"

namespace {

// Anything this big is a picture's worth (a 640x480 sample is 900 KiB).
constexpr size_t kLarge = 64 * 1024;
std::atomic<bool> g_counting{false};
std::atomic<int> g_large{0};

}  // namespace

// The replacements pair malloc with free; GCC takes the free inside a
// replacement operator delete for a mismatch. Every form of new and delete
// is replaced, the nothrow and array ones too: the filters are made with
// new (std::nothrow), and a runtime of another allocator (a sanitizer's)
// would otherwise hand out what the replaced delete frees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

void* Allocate(size_t bytes) noexcept {
  if (bytes >= kLarge && g_counting.load(std::memory_order_relaxed)) ++g_large;
  return std::malloc(bytes ? bytes : 1);
}

}  // namespace

void* operator new(size_t bytes) {
  if (void* p = Allocate(bytes)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t bytes) { return operator new(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using graphtest::GraphTest;
using graphtest::TestGraph;

// Large allocations while `frames` copies of `frame` pass through a running
// graph, after two frames that may set things up.
int LargeAllocationsPerFrames(TestGraph& g, const std::vector<uint8_t>& frame, int frames) {
  std::vector<std::vector<uint8_t>> copies(size_t(frames) + 2, frame);  // made before counting
  EXPECT_EQ(g.control->Run(), S_OK);
  g.device->Push(std::move(copies[0]));
  g.device->Push(std::move(copies[1]));
  g_large = 0;
  g_counting = true;
  for (int i = 0; i < frames; ++i) g.device->Push(std::move(copies[size_t(i) + 2]));
  g_counting = false;
  long bytes = 0;
  EXPECT_EQ(g.grabber->GetCurrentBuffer(&bytes, nullptr), S_OK);
  EXPECT_GT(bytes, 0) << "the frames reached the grabber";
  g.control->Stop();
  return g_large;
}

TEST_F(GraphTest, ConvertedFramesAllocateNoPixelBuffer) {
  struct Case {
    const char* what;
    uint32_t fourcc;
    std::vector<uint8_t> frame;
  };
  const Case cases[] = {
      {"YUYV", media::kPixYUYV, fake::YuyvFrame(640, 480, 200, 30)},
      {"MJPG", media::kPixMJPG, fake::JpegFrame(640, 480)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto state = fake::NewDevice(c.fourcc, 640, 480);
    if (c.fourcc == media::kPixMJPG) state->format.sizeImage = 640 * 480 * 2;
    TestGraph& g = Make(state);
    ASSERT_EQ(g.ConnectAll(), S_OK);
    EXPECT_EQ(LargeAllocationsPerFrames(g, c.frame, 20), 0);
  }
}

TEST_F(GraphTest, AGrabberCopyingTheDevicesOwnSamplesReusesItsStorage) {
  // The grabber takes YUY2 as it comes: no converter, so it keeps a copy.
  TestGraph& g = Make(fake::NewDevice(media::kPixYUYV, 640, 480), /*acceptRgbOnly=*/false);
  ASSERT_EQ(g.ConnectAll(), S_OK);
  EXPECT_EQ(LargeAllocationsPerFrames(g, fake::YuyvFrame(640, 480, 90, 90), 20), 0);
}

}  // namespace
