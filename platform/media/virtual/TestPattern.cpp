/*
 * Draws a numbered test picture into an 8-bit BGR image, laid out in bands one fifteenth of the
 * height tall. From top to bottom it has a white band, seven colour bars, and a black band at the
 * foot. DrawFrameCode is drawn next, then a black box holding the frame number as text, then a
 * white square whose position follows the number. Each later step paints over the earlier ones, so
 * the order of the calls in DrawTestPattern decides what stays visible.
 */
#include "platform/media/virtual/TestPattern.h"

#include <algorithm>
#include <array>
#include <string>

#include <opencv2/imgproc.hpp>

#include "platform/media/FrameCode.h"

namespace media {
namespace {

// cv::Scalar holds blue, green, red, so each triple is in BGR order to match the picture.
const std::array<cv::Scalar, 7> kBars{{
    {0, 255, 255},    // yellow
    {255, 255, 0},    // cyan
    {0, 255, 0},      // green
    {255, 0, 255},    // magenta
    {0, 0, 255},      // red
    {255, 0, 0},      // blue
    {128, 128, 128},  // grey
}};

void DrawBars(cv::Mat& bgr, int top, int bottom) {
  const int count = int(kBars.size());
  for (int i = 0; i < count; ++i) {
    // Integer edges tile the width exactly, with no gaps or overlaps. For 640 wide the edges are
    // 0, 91, 182, 274, 365, 457, 548 and 640.
    const int x0 = bgr.cols * i / count, x1 = bgr.cols * (i + 1) / count;
    cv::rectangle(bgr, cv::Rect(x0, top, x1 - x0, bottom - top), kBars[i], cv::FILLED);
  }
}

void DrawNumber(cv::Mat& bgr, uint32_t number, int band) {
  // The box runs from 8 to 11 bands down and is inset one band at each side. For a 480-row picture
  // (band 32) it spans x 32 to 608 and y 256 to 352.
  const cv::Rect box(band, band * 8, bgr.cols - 2 * band, band * 3);
  cv::rectangle(bgr, box, cv::Scalar::all(0), cv::FILLED);
  const std::string text = "FRAME " + std::to_string(number);
  // Text grows with the band: band 32 gives scale 2.0 and thickness 2.
  const double scale = band / 16.0;
  const int thickness = std::max(1, band / 12);
  int baseline = 0;
  const cv::Size size =
      cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &baseline);
  // putText's origin is the text's bottom-left, so adding half the text height to the box centre
  // centres the text vertically.
  const cv::Point origin(box.x + (box.width - size.width) / 2,
                         box.y + (box.height + size.height) / 2);
  cv::putText(bgr, text, origin, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar::all(255), thickness,
              cv::LINE_AA);
}

void DrawMovingSquare(cv::Mat& bgr, uint32_t number, int band) {
  const int side = band * 2;
  // Clamped to at least 1 so the modulo below never divides by zero on narrow pictures.
  const int travel = std::max(1, bgr.cols - side);
  const int step = std::max(1, bgr.cols / 80);
  // The 64-bit product cannot overflow for any 32-bit number. For 640 wide with band 32, travel is
  // 576 and step is 8, so frame 100 sits at x = 800 % 576 = 224.
  const int x = int((uint64_t(number) * uint64_t(step)) % uint64_t(travel));
  // Starts at 11.5 bands, just below the number box. For band 32 it covers y 368 to 432, above the
  // black band at 448.
  const cv::Rect square(x, band * 23 / 2, side, side);
  cv::rectangle(bgr, square, cv::Scalar::all(255), cv::FILLED);
  cv::rectangle(bgr, square, cv::Scalar::all(0), std::max(1, band / 8));
}

}  // namespace

// At least 1, so pictures under 15 rows still get bands.
int TestPatternBand(int height) { return std::max(1, height / 15); }

void DrawTestPattern(cv::Mat& bgr, uint32_t number) {
  if (bgr.empty() || bgr.type() != CV_8UC3) return;
  const int band = TestPatternBand(bgr.rows);
  const int bottom = bgr.rows - band;
  cv::rectangle(bgr, cv::Rect(0, 0, bgr.cols, band), cv::Scalar::all(255), cv::FILLED);
  DrawBars(bgr, band, bottom);
  cv::rectangle(bgr, cv::Rect(0, bottom, bgr.cols, bgr.rows - bottom), cv::Scalar::all(0),
                cv::FILLED);
  DrawFrameCode(bgr, number);
  DrawNumber(bgr, number, band);
  DrawMovingSquare(bgr, number, band);
}

}  // namespace media
