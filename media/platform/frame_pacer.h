// The pacing of a device's presents with interval one: one wait per frame, never two.
//
// Where the display honours the swap interval, the swap itself waits for the blank, and a
// second wait on the vertical-blank clock after it would add up with it: a frame that
// just misses a blank of the display then waits for the clock's next blank as well, and
// the next swap for the display's blank after that, which halves the frame rate. Where
// the swap comes back at once (Xvfb, the offscreen driver, a hidden window), the clock
// is the only wait. So the pacer watches the swaps: once several in a row have taken a
// good share of a refresh period and come back about a period after the previous
// present, the swap is the wait and the clock is left alone; once several in a row come
// back early, the display no longer waits, and the clock takes over again.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

class FramePacer {
 public:
  // intervalOne: the device keeps to the refresh at all (else presents go out at once).
  // swapIntervalInForce: the context took the swap interval of one.
  FramePacer(bool intervalOne, bool swapIntervalInForce)
      : intervalOne_(intervalOne), swapIntervalInForce_(swapIntervalInForce) {}

  // Shows a frame through `swap`, then waits on the vertical-blank clock where the swap
  // did not wait itself.
  void Present(const std::function<void()>& swap);

  // The swap is the wait now.
  bool SwapIsTheWait() const { return swapIsTheWait_; }
  // The waits on the vertical-blank clock so far, for tests.
  uint64_t ClockWaits() const { return clockWaits_; }

  // Swaps in a row that must agree before the pacer changes its wait.
  static constexpr int kAgreeingSwaps = 4;

 private:
  bool intervalOne_;
  bool swapIntervalInForce_;
  bool swapIsTheWait_ = false;
  int blockingRun_ = 0;  // swaps in a row that waited for the display
  int earlyRun_ = 0;     // swaps in a row that came back early
  uint64_t lastPresent_ = 0;  // when the previous present returned (PerfCounter ns)
  uint64_t lastSwap_ = 0;     // when the previous swap came back, or the blank it stood for
  uint64_t clockWaits_ = 0;
};

}  // namespace plat
