/*
 * Draws pictures on a float surface `scale` times larger than the output, then averages it down in
 * Finish. Shape methods return one-byte masks the size of that surface, 255 inside, and Soften and
 * Shift turn them into grey masks. Linear and Radial give float colour images of the same size.
 * Fill blends a flat colour or such an image through a mask into the surface, and Brush adds
 * streak noise. Callers pass coordinates in picture units, which P and L multiply by the scale.
 * Masks and sources must match the surface size, so they must come from this canvas or one built
 * with the same arguments.
 */
#include "Canvas.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

constexpr int kFont = cv::FONT_HERSHEY_DUPLEX;

// Colour at position t, from stops that must be non-empty and in rising order of `at`. With stops
// 0 black and 1 white, t = 0.25 gives 0.75*0 + 0.25*255 = 63.75 in each channel.
cv::Vec3f Interpolate(const Stops& stops, double t) {
  // Values past either end take the end colour, so gradients flatten beyond their endpoints.
  t = std::clamp(t, 0.0, 1.0);
  auto toVec = [](const cv::Scalar& s) {
    return cv::Vec3f(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]));
  };
  if (t <= stops.front().at) {
    return toVec(stops.front().colour);
  }
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      const double span = stops[i].at - stops[i - 1].at;
      // f is how far t lies between the two stops around it, 0 at the earlier and 1 at the later.
      const float f = static_cast<float>(span > 0 ? (t - stops[i - 1].at) / span : 1.0);
      return toVec(stops[i - 1].colour) * (1.0f - f) + toVec(stops[i].colour) * f;
    }
  }
  return toVec(stops.back().colour);
}

}  // namespace

cv::Scalar Rgb(int r, int g, int b) { return cv::Scalar(b, g, r); }

// m_image is sized from m_scale, so it relies on m_scale being declared, and thus set, before it.
// Canvas(96, 96, 6, 2) gives m_width 192, m_scale 12 and a 1152x1152 surface.
Canvas::Canvas(int width, int height, int scale, int pixelRatio)
    : m_width(width * pixelRatio),
      m_height(height * pixelRatio),
      m_scale(scale * pixelRatio),
      m_image(height * m_scale, width * m_scale, CV_32FC3, cv::Scalar::all(0)) {}

cv::Point Canvas::P(double x, double y) const {
  // Rounds to the nearest surface pixel; 2.5 units at scale 4 lands on pixel 10.
  return {static_cast<int>(std::lround(x * m_scale)), static_cast<int>(std::lround(y * m_scale))};
}

int Canvas::L(double length) const {
  // Never below 1, because cv::line and cv::circle need a positive thickness and radius.
  return std::max(1, static_cast<int>(std::lround(length * m_scale)));
}

cv::Mat Canvas::Blank() const { return cv::Mat::zeros(m_image.size(), CV_8UC1); }

cv::Mat Canvas::Full() const { return cv::Mat(m_image.size(), CV_8UC1, cv::Scalar(255)); }

cv::Mat Canvas::Rect(double x, double y, double w, double h, double radius) const {
  cv::Mat mask = Blank();
  // The corner radius is capped at half the shorter side, so the corners meet rather than overlap
  // past the middle.
  const double r = std::min({radius, w / 2, h / 2});
  if (r <= 0) {
    // cv::rectangle includes its far corner, so one is taken off to make a rectangle w units wide
    // cover exactly w*scale pixels.
    cv::rectangle(mask, P(x, y), P(x + w, y + h) - cv::Point(1, 1), cv::Scalar(255), cv::FILLED);
    return mask;
  }
  // Two overlapping bars, one narrowed by r on the left and right and one on the top and bottom,
  // leave the four corners to the circles below.
  cv::rectangle(mask, P(x + r, y), P(x + w - r, y + h) - cv::Point(1, 1), cv::Scalar(255),
                cv::FILLED);
  cv::rectangle(mask, P(x, y + r), P(x + w, y + h - r) - cv::Point(1, 1), cv::Scalar(255),
                cv::FILLED);
  for (const auto& [cx, cy] :
       {std::pair{x + r, y + r}, {x + w - r, y + r}, {x + r, y + h - r}, {x + w - r, y + h - r}}) {
    cv::circle(mask, P(cx, cy), L(r), cv::Scalar(255), cv::FILLED);
  }
  return mask;
}

cv::Mat Canvas::Circle(double cx, double cy, double r) const {
  cv::Mat mask = Blank();
  cv::circle(mask, P(cx, cy), L(r), cv::Scalar(255), cv::FILLED);
  return mask;
}

cv::Mat Canvas::Ring(double cx, double cy, double outer, double inner) const {
  cv::Mat mask = Circle(cx, cy, outer);
  // The inner disc is cut out of the outer one, so an inner radius of zero or less still removes
  // at least its centre pixel.
  mask.setTo(0, Circle(cx, cy, inner));
  return mask;
}

cv::Mat Canvas::Polygon(const std::vector<cv::Point2d>& points) const {
  std::vector<cv::Point> scaled;
  for (const cv::Point2d& p : points) {
    scaled.push_back(P(p.x, p.y));
  }
  cv::Mat mask = Blank();
  cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{scaled}, cv::Scalar(255));
  return mask;
}

cv::Mat Canvas::Line(double x0, double y0, double x1, double y1, double width) const {
  cv::Mat mask = Blank();
  cv::line(mask, P(x0, y0), P(x1, y1), cv::Scalar(255), L(width));
  return mask;
}

cv::Mat Canvas::Text(const std::string& text, double x, double baseline, double capHeight,
                     double strokeWidth) const {
  int base = 0;
  // The height of "M" at font scale 1 sets how many pixels one unit of font scale gives a capital.
  const cv::Size unit = cv::getTextSize("M", kFont, 1.0, 1, &base);
  // With capHeight 10 at scale 4, the capital is asked to be 40 surface pixels, so fontScale is 40
  // over that measured height.
  const double fontScale = capHeight * m_scale / unit.height;
  cv::Mat mask = Blank();
  cv::putText(mask, text, P(x, baseline), kFont, fontScale, cv::Scalar(255), L(strokeWidth),
              cv::LINE_8);
  return mask;
}

double Canvas::TextWidth(const std::string& text, double capHeight, double strokeWidth) const {
  int base = 0;
  const cv::Size unit = cv::getTextSize("M", kFont, 1.0, 1, &base);
  const double fontScale = capHeight * m_scale / unit.height;
  const cv::Size size = cv::getTextSize(text, kFont, fontScale, L(strokeWidth), &base);
  // Measured with the same scale and thickness as Text, then divided back into picture units.
  return static_cast<double>(size.width) / m_scale;
}

cv::Mat Canvas::Soften(const cv::Mat& mask, double radius) const {
  cv::Mat soft;
  // Blur sigma in surface pixels is half the radius, so the spread looks the same at any scale or
  // pixel ratio.
  const double sigma = radius * m_scale / 2.0;
  cv::GaussianBlur(mask, soft, cv::Size(0, 0), sigma);
  return soft;
}

cv::Mat Canvas::Shift(const cv::Mat& mask, double dx, double dy) const {
  // Pure translation. warpAffine fills the uncovered edge with zero, so it falls outside the mask.
  // Fractional moves are interpolated and soften the edge.
  const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, dx * m_scale, 0, 1, dy * m_scale);
  cv::Mat moved;
  cv::warpAffine(mask, moved, move, mask.size());
  return moved;
}

cv::Mat Canvas::Linear(double x0, double y0, double x1, double y1, const Stops& stops) const {
  cv::Mat out(m_image.size(), CV_32FC3);
  const double dx = x1 - x0, dy = y1 - y0;
  // The floor keeps a gradient whose two endpoints coincide from dividing by zero.
  const double length2 = std::max(dx * dx + dy * dy, 1e-9);
  for (int row = 0; row < out.rows; ++row) {
    auto* p = out.ptr<cv::Vec3f>(row);
    // Each surface pixel is sampled at its centre, in picture units.
    const double y = (row + 0.5) / m_scale;
    for (int col = 0; col < out.cols; ++col) {
      const double x = (col + 0.5) / m_scale;
      // The projection onto the gradient line, scaled so it is 0 at the start point and 1 at the
      // end. For Linear(0, 0, 0, 10), y = 2.5 gives 0.25.
      p[col] = Interpolate(stops, ((x - x0) * dx + (y - y0) * dy) / length2);
    }
  }
  return out;
}

cv::Mat Canvas::Radial(double cx, double cy, double r, const Stops& stops) const {
  cv::Mat out(m_image.size(), CV_32FC3);
  for (int row = 0; row < out.rows; ++row) {
    auto* p = out.ptr<cv::Vec3f>(row);
    const double y = (row + 0.5) / m_scale;
    for (int col = 0; col < out.cols; ++col) {
      const double x = (col + 0.5) / m_scale;
      // Distance from the centre as a fraction of r, so the last stop colours everything from r
      // outward.
      p[col] = Interpolate(stops, std::hypot(x - cx, y - cy) / r);
    }
  }
  return out;
}

void Canvas::Fill(const cv::Mat& mask, const cv::Scalar& colour, double alpha) {
  // The flat colour becomes a full-size image, so both overloads share one blend.
  Fill(mask, cv::Mat(m_image.size(), CV_32FC3, colour), alpha);
}

void Canvas::Fill(const cv::Mat& mask, const cv::Mat& source, double alpha) {
  cv::Mat weight;
  // The weight is mask/255 times alpha. Mask 255 at alpha 0.45 mixes 0.45 of the new colour with
  // 0.55 of the old, so black over 200 gives 110.
  mask.convertTo(weight, CV_32F, alpha / 255.0);
  cv::Mat weight3;
  cv::merge(std::vector<cv::Mat>{weight, weight, weight}, weight3);
  cv::Mat src;
  source.convertTo(src, CV_32FC3);
  // convertTo above changes only the depth, so `source` must already have three channels.
  m_image = m_image.mul(cv::Scalar::all(1.0) - weight3) + src.mul(weight3);
}

void Canvas::Brush(const cv::Mat& mask, double strength, unsigned seed) {
  // Random brightness per row of the large surface, stretched along x by
  // a long blur: the look of metal brushed from side to side.
  cv::RNG rng(seed);
  cv::Mat noise(m_image.size(), CV_32F);
  rng.fill(noise, cv::RNG::NORMAL, 0.0, 1.0);
  // Sigma 12 along x and 0.35 along y smears single-pixel noise into long horizontal streaks.
  cv::GaussianBlur(noise, noise, cv::Size(0, 0), 12.0 * m_scale, 0.35 * m_scale);
  // Rescaling makes the extremes exactly plus and minus strength, whatever the blur did to the
  // spread. The same seed gives the same streaks every run.
  cv::normalize(noise, noise, -strength, strength, cv::NORM_MINMAX);
  cv::Mat streaks;
  cv::merge(std::vector<cv::Mat>{noise, noise, noise}, streaks);
  cv::Mat weight;
  mask.convertTo(weight, CV_32F, 1.0 / 255.0);
  cv::Mat weight3;
  cv::merge(std::vector<cv::Mat>{weight, weight, weight}, weight3);
  // Added rather than blended, so values may leave 0..255 until Finish clamps them.
  m_image += streaks.mul(weight3);
}

cv::Mat Canvas::Finish() const {
  cv::Mat small;
  // INTER_AREA averages each scale-by-scale block into one output pixel, which is what smooths the
  // hard mask edges.
  cv::resize(m_image, small, cv::Size(m_width, m_height), 0, 0, cv::INTER_AREA);
  cv::Mat out;
  small.convertTo(out, CV_8UC3);  // rounds and clamps to 0..255
  return out;
}

}  // namespace pictures
