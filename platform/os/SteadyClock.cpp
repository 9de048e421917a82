/*
 * Gives monotonic time now, from the real steady clock unless a test has put its own clock in
 * place.
 */
#include "platform/os/SteadyClock.h"

#include <utility>

namespace os {
namespace {

std::function<SteadyTime()>& TestClock() {
  static std::function<SteadyTime()> clock;
  return clock;
}

}  // namespace

SteadyTime SteadyNow() {
  const std::function<SteadyTime()>& clock = TestClock();
  // An empty function means no test clock is set.
  return clock ? clock() : std::chrono::steady_clock::now();
}

void SetSteadyClockForTesting(std::function<SteadyTime()> clock) { TestClock() = std::move(clock); }

void ClearSteadyClockForTesting() { TestClock() = nullptr; }

}  // namespace os
