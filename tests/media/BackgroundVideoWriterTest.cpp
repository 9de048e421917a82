// The recording's writer, whose frames are encoded and written on a thread
// of its own: every frame reaches the file in order, also past a full
// queue; the caller's pixels are copied at the write; the file is complete
// when the writer is released or destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <opencv2/videoio.hpp>

#include "os/TempDir.h"
#include "platform/media/BackgroundVideoWriter.h"
#include "platform/media/FrameCode.h"
#include "platform/media/virtual/TestPattern.h"

namespace {

using media::BackgroundVideoWriter;

std::unique_ptr<cv::VideoWriter> OpenXvid(const std::string& path) {
  return BackgroundVideoWriter::Open(path, cv::VideoWriter::fourcc('X', 'V', 'I', 'D'), 25,
                                     cv::Size(640, 480), true);
}

std::vector<long long> NumbersIn(const std::string& path) {
  std::vector<long long> numbers;
  cv::VideoCapture reader(path, cv::CAP_FFMPEG);
  cv::Mat frame;
  while (reader.read(frame)) numbers.push_back(media::ReadFrameCode(frame));
  return numbers;
}

std::vector<long long> Range(long long first, long long count) {
  std::vector<long long> numbers;
  for (long long n = first; n < first + count; ++n) numbers.push_back(n);
  return numbers;
}

TEST(BackgroundVideoWriterTest, EveryFrameReachesTheFileInOrderPastAFullQueue) {
  TempDir folder;
  const std::string path = folder.path() + "/a.avi";
  const int frames = BackgroundVideoWriter::kSlots * 3;
  {
    auto writer = OpenXvid(path);
    ASSERT_NE(writer, nullptr);
    cv::Mat picture(480, 640, CV_8UC3);
    for (int n = 0; n < frames; ++n) {
      media::DrawTestPattern(picture, uint32_t(n));
      writer->write(picture);
      // Drawn over at once, as the indicator is: the file keeps what was written.
      media::DrawTestPattern(picture, 9999);
    }
  }  // destroyed: the rest written and the file completed
  EXPECT_EQ(NumbersIn(path), Range(0, frames));
}

TEST(BackgroundVideoWriterTest, ReleaseCompletesTheFileAndLaterWritesAreIgnored) {
  TempDir folder;
  const std::string path = folder.path() + "/b.avi";
  auto writer = OpenXvid(path);
  ASSERT_NE(writer, nullptr);
  cv::Mat picture(480, 640, CV_8UC3);
  for (int n = 0; n < 10; ++n) {
    media::DrawTestPattern(picture, uint32_t(n));
    writer->write(picture);
  }
  writer->release();
  EXPECT_FALSE(writer->isOpened());
  EXPECT_EQ(NumbersIn(path), Range(0, 10)) << "complete before the writer goes";
  writer->write(picture);
  writer.reset();
  EXPECT_EQ(NumbersIn(path), Range(0, 10));
}

TEST(BackgroundVideoWriterTest, WhatCannotBeWrittenIsRefused) {
  TempDir folder;
  EXPECT_EQ(OpenXvid(folder.path() + "/missing/c.avi"), nullptr) << "no folder, no writer";

  const std::string path = folder.path() + "/d.avi";
  {
    auto writer = OpenXvid(path);
    ASSERT_NE(writer, nullptr);
    cv::Mat small(240, 320, CV_8UC3, cv::Scalar::all(0));
    writer->write(small);
    cv::Mat picture(480, 640, CV_8UC3);
    media::DrawTestPattern(picture, 5);
    writer->write(picture);
  }
  EXPECT_EQ(NumbersIn(path), (std::vector<long long>{5}));
}

}  // namespace
