#pragma once
// A recording read back as OpenCV's reader decodes it: its frames, the
// virtual camera's frame numbers in them, and whether the indicator reached
// the file.

#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "platform/media/FrameCode.h"

namespace readback {

// Red pixels where the indicator goes: columns 598-629, rows 5-36.
inline int IndicatorPixels(const cv::Mat& frame) {
  int red = 0;
  for (int y = 5; y <= 36; ++y) {
    for (int x = 598; x <= 629; ++x) {
      const cv::Vec3b p = frame.at<cv::Vec3b>(y, x);
      red += p[2] > 160 && p[1] < 100 && p[0] < 100;
    }
  }
  return red;
}

struct Recording {
  int frames = 0;
  std::vector<long long> numbers;
  int framesWithIndicator = 0;
};

// The recording as OpenCV's reader decodes it.
inline Recording ReadBack(const std::string& path) {
  Recording result;
  cv::VideoCapture reader(path, cv::CAP_FFMPEG);
  cv::Mat frame;
  while (reader.read(frame)) {
    ++result.frames;
    result.numbers.push_back(media::ReadFrameCode(frame));
    result.framesWithIndicator += IndicatorPixels(frame) > 20;
  }
  return result;
}

inline std::vector<long long> Numbers(long long first, long long last) {
  std::vector<long long> numbers;
  for (long long n = first; n <= last; ++n) {
    numbers.push_back(n);
  }
  return numbers;
}

}  // namespace readback

using readback::IndicatorPixels;
using readback::Numbers;
using readback::ReadBack;
using readback::Recording;
