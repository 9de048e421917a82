#pragma once
// The time the virtual cameras run on: the monotonic clock, or in tests a
// clock the test moves by hand. A hand-moved clock lets a test say "40 ms
// pass" and know, when that returns, that every virtual camera has
// delivered whatever was due by then: a camera's pace, stalls and
// unplugging become steps of the test instead of races with the machine.

#include <chrono>
#include <functional>

namespace media {

namespace camera_clock {

using Clock = std::chrono::steady_clock;

// Now, on the cameras' time.
Clock::time_point Now();

// Blocks the calling camera thread until `deadline` on the cameras' time,
// or until `stopping()` holds after Wake(). False when it stopped.
// `wait` does the waiting on the monotonic clock.
bool WaitUntil(Clock::time_point deadline, const std::function<bool()>& stopping,
               const std::function<bool(Clock::time_point)>& wait);

// A camera thread runs between Enter and Leave; Advance waits for each one.
void Enter();
void Leave();
// Wakes camera threads waiting on a hand-moved clock, to look at stopping().
void Wake();

// Tests: puts the cameras on a hand-moved clock (starting now) until
// UseSteadyClock; Advance moves it and returns once every camera thread
// is waiting for a later time (false when they did not within a few
// seconds of real time).
void UseManualClock();
void UseSteadyClock();
bool Advance(std::chrono::milliseconds step);

}  // namespace camera_clock

}  // namespace media
