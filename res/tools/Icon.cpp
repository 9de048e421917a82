#include "Canvas.h"
#include "Pictures.h"

namespace pictures {

// A silver camera with a blue lens and a red recording light, on a dark
// tile that reads well on light and dark title bars alike. Drawn on a
// 48-unit grid scaled to the size asked for, so every size shows the same
// design drawn sharp rather than a small picture enlarged.
cv::Mat MakeIcon(int size) {
  const double k = size / 48.0;
  Canvas c(size, size, 8);

  // Tile.
  c.Fill(c.Full(), c.Linear(0, 0, 0, 48 * k, {{0, Rgb(74, 84, 102)}, {1, Rgb(26, 30, 38)}}));
  c.Fill(c.Rect(0, 0, 48 * k, 1 * k), Rgb(255, 255, 255), 0.18);
  c.Fill(c.Rect(0, 47 * k, 48 * k, 1 * k), Rgb(0, 0, 0), 0.35);

  // Body and viewfinder, with a soft shadow under them.
  const cv::Mat body = c.Rect(5 * k, 15 * k, 38 * k, 24 * k, 4 * k);
  const cv::Mat finder = c.Rect(12 * k, 10 * k, 13 * k, 7 * k, 2 * k);
  cv::Mat shape = body | finder;
  c.Fill(c.Soften(c.Shift(shape, 0, 1.5 * k), 1.5 * k), Rgb(0, 0, 0), 0.55);
  const Stops silver = {
      {0, Rgb(246, 248, 251)}, {0.45, Rgb(204, 210, 219)}, {1, Rgb(142, 150, 163)}};
  c.Fill(shape, c.Linear(0, 10 * k, 0, 39 * k, silver));
  c.Fill(c.Rect(5 * k, 15 * k, 38 * k, 1.2 * k, 0.6 * k), Rgb(255, 255, 255), 0.6);
  c.Fill(c.Rect(5 * k, 29 * k, 38 * k, 10 * k, 0) & body, Rgb(40, 46, 58), 0.12);

  // Lens: dark barrel, bright metal ring, blue glass, a glint.
  c.Fill(c.Circle(24 * k, 27 * k, 10.5 * k), Rgb(30, 34, 42));
  c.Fill(c.Ring(24 * k, 27 * k, 9 * k, 7 * k),
         c.Linear(16 * k, 19 * k, 32 * k, 35 * k,
                  {{0, Rgb(250, 252, 255)}, {0.5, Rgb(150, 158, 170)}, {1, Rgb(226, 230, 236)}}));
  c.Fill(c.Circle(24 * k, 27 * k, 6.6 * k),
         c.Radial(22.5 * k, 25.5 * k, 7.5 * k,
                  {{0, Rgb(96, 160, 230)}, {0.55, Rgb(34, 78, 150)}, {1, Rgb(10, 22, 48)}}));
  c.Fill(c.Circle(24 * k, 27 * k, 2.6 * k), Rgb(6, 12, 26), 0.8);
  c.Fill(c.Soften(c.Circle(21.5 * k, 24.5 * k, 1.7 * k), 0.6 * k), Rgb(255, 255, 255), 0.9);

  // Recording light.
  c.Fill(c.Soften(c.Circle(37 * k, 20.5 * k, 3.6 * k), 2.0 * k), Rgb(255, 40, 30), 0.5);
  c.Fill(c.Circle(37 * k, 20.5 * k, 2.8 * k),
         c.Radial(36.2 * k, 19.7 * k, 3.2 * k,
                  {{0, Rgb(255, 140, 120)}, {0.5, Rgb(235, 30, 30)}, {1, Rgb(150, 10, 14)}}));
  return c.Finish();
}

}  // namespace pictures
