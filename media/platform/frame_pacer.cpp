#include "media/platform/frame_pacer.h"

#include "media/platform/clock.h"
#include "media/platform/vblank_clock.h"

namespace plat {

void FramePacer::Present(const std::function<void()>& swap) {
  const uint64_t before = PerfCounter();
  swap();
  const uint64_t after = PerfCounter();
  if (!intervalOne_ || lastPresent_ == 0) {
    lastPresent_ = lastSwap_ = after;
    return;
  }
  const int rate = VerticalBlankRate();
  const uint64_t period = 1'000'000'000ull / static_cast<unsigned>(rate);
  // A swap that waited for the display took more than a swap's own work does; one that
  // came back well within a period of the previous swap let the frame through.
  const uint64_t slack = period / 8;
  const bool waited = swapIntervalInForce_ && after - before >= slack;
  const uint64_t previousSwap = lastSwap_;
  const bool early = after - previousSwap + slack < period;
  if (!swapIsTheWait_) {
    blockingRun_ = waited ? blockingRun_ + 1 : 0;
    if (blockingRun_ >= kAgreeingSwaps) {
      swapIsTheWait_ = true;
      earlyRun_ = 0;
    }
  } else {
    earlyRun_ = early ? earlyRun_ + 1 : 0;
    if (earlyRun_ >= kAgreeingSwaps) {
      swapIsTheWait_ = false;
      blockingRun_ = 0;
    }
  }
  lastSwap_ = after;
  if (swapIsTheWait_) {
    // The blanks are where the swaps come back: a swap that came back early (a frame the
    // display let through, a buffer free in its queue) waits for the display's next blank
    // as the previous swap placed it, so that the frame's one wait still ends there. Just
    // after the clock kept the time, the display's blank may lie too close to the
    // clock's: a present never follows another within half a period.
    uint64_t due = early ? previousSwap + period : after;
    while (due < lastPresent_ + period / 2) due += period;
    if (due > after) {
      lastSwap_ = due;
      SleepUntilCounter(due);
      ++clockWaits_;
    }
  } else {
    // No blank to wait for in the swap: a present follows the previous one a period
    // later, on the clock's blank where one falls that near (where the previous present
    // kept to the clock, always), so that the presents keep to the clock without drift
    // and never come sooner after another than the better part of a period.
    const uint64_t nearBlank = NextVerticalBlankAfter(lastPresent_ + period - slack, rate);
    const bool onBlank = nearBlank <= lastPresent_ + period + slack;
    const uint64_t due = onBlank ? nearBlank : lastPresent_ + period;
    if (PerfCounter() < due) {
      ++clockWaits_;
      if (onBlank) {
        while (PerfCounter() < due) VerticalBlankClock().WaitForVerticalBlank();
      } else {
        SleepUntilCounter(due);
      }
    }
  }
  lastPresent_ = PerfCounter();
}

}  // namespace plat
