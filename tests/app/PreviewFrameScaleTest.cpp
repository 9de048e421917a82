// The preview's black frame on screens that scale: drawn at each device
// pixel ratio a desktop offers, the frame is whole on all four sides, at
// most as thick as one pixel scaled (rounded up), and the picture meets it
// with no gap.
#include <gtest/gtest.h>
#include <QImage>

#include <cmath>
#include <string>

#include "RecorderFixture.h"

namespace {

// A picture of one colour that neither the frame nor the dialog has.
constexpr QRgb kPicture = qRgb(0, 200, 0);

enum class Kind { Black, Picture, Other };

Kind KindOf(const QImage& image, int x, int y) {
  const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
  if (pixel == 0) return Kind::Black;
  if (qRed(pixel) < 20 && qGreen(pixel) > 180 && qBlue(pixel) < 20) return Kind::Picture;
  return Kind::Other;
}

// Walks from outside the preview inwards along one line of device pixels,
// from (x, y) by (dx, dy): the dialog, then a black run, then the picture.
// Returns what went wrong, or nothing.
std::string Crossing(const QImage& image, int x, int y, int dx, int dy, int maxThickness) {
  int steps = 0;
  while (KindOf(image, x, y) == Kind::Other && steps < 8) {
    x += dx, y += dy, ++steps;
  }
  int black = 0;
  while (KindOf(image, x, y) == Kind::Black && black < 50) {
    x += dx, y += dy, ++black;
  }
  if (black == 0) return "no frame at " + std::to_string(x) + "," + std::to_string(y);
  if (black > maxThickness) return "frame " + std::to_string(black) + " pixels thick";
  if (KindOf(image, x, y) != Kind::Picture)
    return "a gap between the frame and the picture at " + std::to_string(x) + "," +
           std::to_string(y);
  return {};
}

class PreviewFrameScaleTest : public RecorderTest {};

TEST_F(PreviewFrameScaleTest, FrameIsWholeAndTightAtEveryScale) {
  Run([&] {
    OpenCameraForTicks();
    const std::vector<uint8_t> green = [] {
      std::vector<uint8_t> frame(640 * 480 * 3);
      for (size_t i = 0; i < frame.size(); i += 3) frame[i + 1] = 200;  // blue, green, red
      return frame;
    }();
    camera_->Push(green);
    dlg_->OnTimer(0);
    QWidget* window = dlg_->GetSafeHwnd();
    const QRect box = dlg_->m_preview.GetSafeHwnd()->geometry();

    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
      SCOPED_TRACE("scale " + std::to_string(scale));
      QImage shot(QSize(std::ceil(window->width() * scale), std::ceil(window->height() * scale)),
                  QImage::Format_RGB32);
      shot.setDevicePixelRatio(scale);
      shot.fill(Qt::white);
      window->render(&shot);
      const int thickest = int(std::ceil(scale));
      // Where the box lies in device pixels, near enough to start a walk.
      const int left = int(box.left() * scale), right = int((box.right() + 1) * scale);
      const int top = int(box.top() * scale), bottom = int((box.bottom() + 1) * scale);
      for (int i = 1; i < 10; ++i) {
        const int y = top + (bottom - top) * i / 10, x = left + (right - left) * i / 10;
        EXPECT_EQ(Crossing(shot, left - 4, y, 1, 0, thickest), "") << "left, y " << y;
        EXPECT_EQ(Crossing(shot, right + 3, y, -1, 0, thickest), "") << "right, y " << y;
        EXPECT_EQ(Crossing(shot, x, top - 4, 0, 1, thickest), "") << "top, x " << x;
        EXPECT_EQ(Crossing(shot, x, bottom + 3, 0, -1, thickest), "") << "bottom, x " << x;
      }
      // The corners are the frame's too.
      for (const QPoint corner : {QPoint(left, top), QPoint(right - 1, top),
                                  QPoint(left, bottom - 1), QPoint(right - 1, bottom - 1)}) {
        bool black = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            black = black || KindOf(shot, corner.x() + dx, corner.y() + dy) == Kind::Black;
        EXPECT_TRUE(black) << "corner " << corner.x() << "," << corner.y();
      }
    }
  });
}

}  // namespace
