/*
 * Paints a film-strip banner on brushed steel. FilmStrip draws the dark strip on its own canvas,
 * with sprocket holes above and below, and nine frames along it. For each frame, Scene fills a
 * rounded window with a sky gradient, a sun or moon, stars at night, and three layers of hills,
 * all clipped to the window. MakeFilmBanner lays the strip's surface onto the steel through a mask
 * that fades at both ends. The two canvases share size, scale and pixel ratio, so their surfaces
 * line up.
 */
#include "Canvas.h"
#include "Metal.h"
#include "Pictures.h"

#include <cmath>
#include <numbers>

namespace pictures {
namespace {

// The picture's size in its own pixels.
constexpr int W = 649, H = 96;
constexpr double kStripTop = 12, kStripBottom = 84;
// Frames are 64 wide and 74 apart, leaving a 10-unit gap of strip between neighbours.
constexpr double kFrameTop = 26, kFrameHeight = 44, kFrameWidth = 64, kFramePitch = 74;

struct Sky {
  cv::Scalar top, horizon, light;
  bool moon;
};

// The day passes from frame to frame: dawn, noon, dusk, night.
Sky SkyAt(int frame) {
  static const Sky skies[] = {
      {Rgb(62, 74, 140), Rgb(250, 170, 110), Rgb(255, 236, 170), false},
      {Rgb(70, 130, 210), Rgb(200, 226, 246), Rgb(255, 250, 220), false},
      {Rgb(40, 110, 200), Rgb(170, 214, 245), Rgb(255, 252, 230), false},
      {Rgb(56, 84, 160), Rgb(240, 196, 140), Rgb(255, 226, 150), false},
      {Rgb(70, 40, 110), Rgb(250, 120, 80), Rgb(255, 200, 120), false},
      {Rgb(24, 28, 70), Rgb(120, 70, 120), Rgb(240, 240, 255), true},
      {Rgb(8, 12, 36), Rgb(40, 54, 100), Rgb(236, 240, 255), true},
      {Rgb(14, 20, 52), Rgb(90, 80, 140), Rgb(240, 240, 255), true},
      {Rgb(50, 60, 130), Rgb(240, 160, 110), Rgb(255, 230, 160), false},
  };
  // Wraps, so any frame number picks one of the nine skies.
  return skies[frame % 9];
}

// t = 0 gives a, t = 1 gives b, 0.55 gives a mix mostly of b.
cv::Scalar Mix(const cv::Scalar& a, const cv::Scalar& b, double t) { return a * (1 - t) + b * t; }

// Rolling hills, the farther ones paler, under a sun or moon.
void Scene(Canvas& c, double x, int frame) {
  const Sky sky = SkyAt(frame);
  const double y = kFrameTop, w = kFrameWidth, h = kFrameHeight;
  const cv::Mat window = c.Rect(x, y, w, h, 1.5);
  // The sky reaches the horizon colour three quarters of the way down and stays there below.
  c.Fill(window, c.Linear(0, y, 0, y + h * 0.75, {{0, sky.top}, {1, sky.horizon}}));

  // Because 37 leaves 1 when divided by 9, frames 0 to 8 step the light evenly from 0.2 to 0.8 of
  // the width, left to right.
  const double lightX = x + w * (0.2 + 0.6 * ((frame * 37) % 9) / 8.0);
  // The sun's height varies with the sine of the frame number in radians; the moon always sits at
  // 0.28.
  const double lightY = y + h * (sky.moon ? 0.28 : 0.42 - 0.1 * std::sin(frame));
  cv::Mat light = c.Circle(lightX, lightY, sky.moon ? 4 : 5);
  if (sky.moon) {
    // Cutting out a smaller disc up and to the right leaves only the lower left edge lit.
    light &= ~c.Circle(lightX + 1.8, lightY - 1.2, 3.4);  // a crescent
  }
  // The soft glow is clipped to the window with &, so it never spills onto the strip.
  c.Fill(c.Soften(light, 4) & window, sky.light, 0.45);
  c.Fill(light & window, sky.light);
  if (sky.moon) {
    for (int s = 0; s < 6; ++s) {
      // fmod keeps each star within 2 to 62 units from the frame's left edge, and 3 to about 18
      // below its top.
      const double sx = x + std::fmod(13.0 * s + 7.0 * frame, w - 4) + 2;
      const double sy = y + 3 + std::fmod(5.0 * s + 3.0 * frame, h * 0.35);
      c.Fill(c.Circle(sx, sy, 0.55) & window, Rgb(255, 255, 255), 0.8);
    }
  }

  const cv::Scalar land = sky.moon ? Rgb(20, 30, 40) : Rgb(46, 92, 70);
  for (int layer = 0; layer < 3; ++layer) {
    std::vector<cv::Point2d> hill;
    // Each layer sits 0.14 of the frame height lower than the one before.
    const double base = y + h * (0.55 + 0.14 * layer);
    const double phase = frame * 1.3 + layer * 2.1;
    // Sampled every unit from one past each side, so the outline covers the window edge to edge.
    for (double px = x - 1; px <= x + w + 1; px += 1) {
      const double t = (px - x) / w;
      hill.emplace_back(
          px, base - 4.5 * std::sin(t * 2 * std::numbers::pi * (0.8 + 0.3 * layer) + phase) -
                  2.0 * std::sin(t * 9 + phase * 2));
    }
    // The two corners below the window close the polygon under the hills.
    hill.emplace_back(x + w + 1, y + h + 1);
    hill.emplace_back(x - 1, y + h + 1);
    // Layer 0 gets depth 1 and is mixed 55% toward the horizon colour; layer 2 gets 0 and is the
    // plain land colour.
    const double depth = (2 - layer) / 2.0;
    c.Fill(c.Polygon(hill) & window, Mix(land, sky.horizon, 0.55 * depth));
  }
  // The glass of the film over the picture.
  c.Fill(window, c.Linear(0, y, 0, y + h, {{0, Rgb(255, 255, 255)}, {0.5, Rgb(0, 0, 0)}}), 0.08);
}

void FilmStrip(Canvas& c) {
  c.Fill(c.Rect(0, kStripTop, W, kStripBottom - kStripTop), c.Linear(0, kStripTop, 0, kStripBottom,
                                                                     {{0, Rgb(52, 50, 48)},
                                                                      {0.08, Rgb(30, 28, 27)},
                                                                      {0.92, Rgb(22, 21, 20)},
                                                                      {1, Rgb(44, 42, 40)}}));
  // Sprocket holes every 12 units, in a row 4 below the strip's top and another 10 above its
  // bottom.
  for (double x = 2; x < W; x += 12) {
    for (double y : {kStripTop + 4.0, kStripBottom - 10.0}) {
      c.Fill(c.Rect(x, y, 7, 6, 1.4),
             c.Linear(0, y, 0, y + 6, {{0, Rgb(170, 176, 186)}, {1, Rgb(232, 236, 242)}}));
    }
  }
  // (649 - 8*74 - 64)/2 = -3.5: the nine frames span 656 units, centred on the picture, running
  // 3.5 past each end.
  const double first = (W - 8 * kFramePitch - kFrameWidth) / 2.0;
  for (int frame = 0; frame < 9; ++frame) {
    Scene(c, first + frame * kFramePitch, frame);
  }
}

}  // namespace

// A strip of film running along the bottom of the window, its frames showing
// one landscape from dawn to night, fading into the metal at both ends.
cv::Mat MakeFilmBanner(int pixelRatio) {
  Canvas c(W, H, 4, pixelRatio);
  SteelPlate(c, W, H, 136);

  // The strip is drawn apart and laid on through a mask that thins out
  // towards both ends.
  Canvas strip(W, H, 4, pixelRatio);
  FilmStrip(strip);
  // 0.07 of 649 is about 45 units of fade at each end.
  const cv::Mat fade = HorizontalFade(c, W, 0.07);
  const double height = kStripBottom - kStripTop;
  // The soft shadow is grey, so it is limited by cv::min; a bitwise & would mix its bits with the
  // fade's.
  c.Fill(cv::min(c.Soften(c.Rect(0, kStripTop + 2, W, height), 3), fade), Rgb(0, 0, 0), 0.4);
  // The rectangle mask is only 0 or 255, so & with the fade gives the fade inside the strip and
  // nothing outside.
  c.Fill(c.Rect(0, kStripTop, W, height) & fade, strip.Surface());
  return c.Finish();
}

}  // namespace pictures
