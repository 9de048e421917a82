#include "platform/media/v4l2/ModeChoice.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <utility>

#include "platform/media/PixelFormats.h"

namespace media {
namespace {

using Wide = unsigned __int128;

bool Converted(uint32_t fourcc) { return FindPixelFormat(fourcc) != nullptr; }

// A stepwise offer with its bounds in order: a driver that thinks in rates
// gives the slowest interval as `min`.
IntervalOffer Ordered(IntervalOffer offer) {
  if (offer.stepwise && offer.min.Known() && offer.max.Known() && Compare(offer.max, offer.min) < 0)
    std::swap(offer.min, offer.max);
  return offer;
}

// The fastest interval offered; unknown when nothing is known.
Interval Fastest(const IntervalOffer& offer) {
  if (offer.stepwise) return Ordered(offer).min;
  Interval fastest;
  for (const Interval& i : offer.discrete) {
    if (i.Known() && (!fastest.Known() || Compare(i, fastest) < 0)) fastest = i;
  }
  return fastest;
}

// Whether the offer reaches a frame every `wanted` seconds. A driver that
// does not say is taken at its word that it can.
bool Reaches(const IntervalOffer& offer, Interval wanted) {
  const Interval fastest = Fastest(offer);
  return !fastest.Known() || !wanted.Known() || Compare(fastest, wanted) <= 0;
}

// a / b as a reduced fraction, when it fits.
std::optional<Interval> Reduced(Wide numerator, Wide denominator) {
  if (numerator == 0 || denominator == 0) return std::nullopt;
  Wide a = numerator, b = denominator;
  while (b != 0) a = std::exchange(b, a % b);
  numerator /= a;
  denominator /= a;
  if (numerator > UINT32_MAX || denominator > UINT32_MAX) return std::nullopt;
  return Interval{uint32_t(numerator), uint32_t(denominator)};
}

// The last point min + k * step of a stepwise range that is not longer than `limit`.
Interval StepAtOrBelow(const IntervalOffer& offer, Interval limit) {
  const Interval& min = offer.min;
  const Interval& step = offer.step;
  // k = floor((limit - min) / step), worked in whole numbers.
  const Wide over =
      Wide(limit.numerator) * min.denominator - Wide(min.numerator) * limit.denominator;
  const Wide k =
      over * step.denominator / (Wide(limit.denominator) * min.denominator * step.numerator);
  const auto point =
      Reduced(Wide(min.numerator) * step.denominator + k * step.numerator * min.denominator,
              Wide(min.denominator) * step.denominator);
  return point ? *point : min;
}

Interval ChooseInRange(const IntervalOffer& offer, Interval wanted) {
  if (Compare(wanted, offer.min) <= 0) return offer.min;  // nothing slower is fast enough
  const Interval limit = Compare(wanted, offer.max) < 0 ? wanted : offer.max;
  const bool continuous = !offer.step.Known();
  return continuous ? limit : StepAtOrBelow(offer, limit);
}

// Rank of a format at the chosen size, lower is better: the preferred one
// first, then as the pixel format table ranks it.
int Rank(const ModeOffer& offer, Interval wanted, uint32_t preferred) {
  if (offer.fourcc == preferred) return 0;
  const ModeRank rank = FindPixelFormat(offer.fourcc)->rank;
  return Reaches(offer.intervals, wanted) ? rank.reaching : rank.slow;
}

// The rank of formats that do not reach the rate: among them the fastest wins.
int SlowestRank() {
  int slowest = 0;
  for (const PixelFormatInfo& format : PixelFormats())
    slowest = std::max(slowest, format.rank.slow);
  return slowest;
}

struct Size {
  int width, height;
  long long Area() const { return (long long)width * height; }
};

Size ChooseSize(const std::vector<const ModeOffer*>& offers, int width, int height) {
  std::optional<Size> covering, largest;
  for (const ModeOffer* o : offers) {
    const Size s{o->width, o->height};
    if (s.width == width && s.height == height) return s;
    if (s.width >= width && s.height >= height &&
        (!covering || s.Area() < covering->Area() ||
         (s.Area() == covering->Area() && s.width < covering->width)))
      covering = s;
    if (!largest || s.Area() > largest->Area() ||
        (s.Area() == largest->Area() && s.width > largest->width))
      largest = s;
  }
  return covering ? *covering : *largest;
}

}  // namespace

int Compare(const Interval& a, const Interval& b) {
  const uint64_t left = uint64_t(a.numerator) * b.denominator;
  const uint64_t right = uint64_t(b.numerator) * a.denominator;
  return left < right ? -1 : left > right ? 1 : 0;
}

Interval ChooseInterval(const IntervalOffer& offer, Interval wanted) {
  if (!wanted.Known()) return wanted;
  if (offer.stepwise) {
    if (!offer.min.Known() || !offer.max.Known()) return wanted;
    return ChooseInRange(Ordered(offer), wanted);
  }
  std::optional<Interval> slowestFastEnough, fastest;
  for (const Interval& i : offer.discrete) {
    if (!i.Known()) continue;
    if (Compare(i, wanted) == 0) return i;
    if (Compare(i, wanted) < 0 && (!slowestFastEnough || Compare(i, *slowestFastEnough) > 0))
      slowestFastEnough = i;
    if (!fastest || Compare(i, *fastest) < 0) fastest = i;
  }
  if (slowestFastEnough) return *slowestFastEnough;
  return fastest ? *fastest : wanted;
}

std::optional<ModeChoice> ChooseMode(const std::vector<ModeOffer>& offers, int width, int height,
                                     Interval wanted, uint32_t preferred) {
  std::vector<const ModeOffer*> usable;
  for (const ModeOffer& o : offers) {
    if (Converted(o.fourcc) && o.width > 0 && o.height > 0) usable.push_back(&o);
  }
  if (usable.empty()) return std::nullopt;
  const Size size = ChooseSize(usable, width, height);

  const ModeOffer* best = nullptr;
  int bestRank = 0;
  for (const ModeOffer* o : usable) {
    if (o->width != size.width || o->height != size.height) continue;
    const int rank = Rank(*o, wanted, preferred);
    // Among the slow ones, the fastest.
    const bool better = !best || rank < bestRank ||
                        (rank == bestRank && rank == SlowestRank() &&
                         Compare(Fastest(o->intervals), Fastest(best->intervals)) < 0);
    if (better) {
      best = o;
      bestRank = rank;
    }
  }
  return ModeChoice{best->fourcc, best->width, best->height,
                    ChooseInterval(best->intervals, wanted)};
}

std::string DescribeMode(uint32_t fourcc, int width, int height, Interval interval) {
  const std::string name = FourccName(fourcc);
  char text[96];
  if (interval.Known()) {
    std::snprintf(text, sizeof text, "%s %dx%d at %.4g fps", name.c_str(), width, height,
                  double(interval.denominator) / interval.numerator);
  } else {
    std::snprintf(text, sizeof text, "%s %dx%d at the driver's rate", name.c_str(), width, height);
  }
  return text;
}

}  // namespace media
