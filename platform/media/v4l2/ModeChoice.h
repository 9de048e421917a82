#pragma once
// Which pixel format, frame size and frame interval a capture node is opened
// in, chosen from what it enumerates. Pure functions: the enumeration itself
// is V4l2Modes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

// Seconds per frame as a fraction; 0/0 when unknown.
struct Interval {
  uint32_t numerator = 0;
  uint32_t denominator = 0;
  bool Known() const { return numerator != 0 && denominator != 0; }
};

// -1, 0 or 1 as `a` is shorter than, equal to or longer than `b` (both known).
int Compare(const Interval& a, const Interval& b);

// The frame intervals a node offers for one format and size.
struct IntervalOffer {
  std::vector<Interval> discrete;
  // A range from `min` to `max` in steps of `step`; a step of 0 (or 0/0)
  // is a continuous range.
  bool stepwise = false;
  Interval min, max, step;
  bool Known() const { return stepwise || !discrete.empty(); }
};

// One pixel format at one frame size.
struct ModeOffer {
  uint32_t fourcc = 0;
  int width = 0;
  int height = 0;
  IntervalOffer intervals;  // nothing known when the driver does not enumerate them
};

struct ModeChoice {
  uint32_t fourcc = 0;
  int width = 0;
  int height = 0;
  Interval interval;  // 0/0: leave the rate as the driver has it
};

// The mode to open in, aiming at `width` x `height` and a frame every
// `wanted` seconds; nullopt when no offer is in a format we convert.
//   Size: exactly the one asked when offered; else the smallest that covers
//   it; else the largest offered.
//   Format at that size: `preferred` when it is offered there and we convert
//   it; else YUYV when it reaches the wanted rate; else MJPG; else any other
//   we convert, those reaching the rate first.
//   Interval: the wanted one when offered; else the slowest that is still
//   at least as fast; else the fastest.
std::optional<ModeChoice> ChooseMode(const std::vector<ModeOffer>& offers, int width, int height,
                                     Interval wanted, uint32_t preferred = 0);

// The interval of `offer` nearest `wanted` by the rule above; `wanted`
// itself when nothing is known.
Interval ChooseInterval(const IntervalOffer& offer, Interval wanted);

// "YUYV 640x480 at 25 fps", for the log.
std::string DescribeMode(uint32_t fourcc, int width, int height, Interval interval);

}  // namespace media
