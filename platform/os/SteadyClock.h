#pragma once
// The monotonic clock the recording keeps pace with: a recording owes one
// frame for every frame period since its first frame, whatever the window's
// timer managed meanwhile.

#include <chrono>
#include <functional>

namespace os {

using SteadyTime = std::chrono::steady_clock::time_point;

// Now on the monotonic clock, or on the clock a test put in its place.
SteadyTime SteadyNow();

// Tests: SteadyNow() calls `clock` instead (for instance the hand-moved
// clock the virtual cameras run on). Clear to go back to the real clock.
void SetSteadyClockForTesting(std::function<SteadyTime()> clock);
void ClearSteadyClockForTesting();

}  // namespace os
