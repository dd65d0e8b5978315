// The pacing of presents at interval one, on the manual clock against scripted displays:
// one whose swap waits for its own blanks (at a phase of its own against the library's
// vertical-blank clock), one whose swap comes back at once, and one that stops waiting
// half-way (a window the desktop hides). Each keeps to the refresh with one wait a frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "media/platform/clock.h"
#include "media/platform/frame_pacer.h"
#include "media/platform/vblank_clock.h"

namespace {

using namespace plat;

constexpr uint64_t kMs = 1'000'000;
constexpr uint64_t kStart = 1'000'000'000'000ull;  // a whole second: the clock's blanks fall on it

struct Display {
  bool waitsForBlank = true;  // the swap waits for the display's next blank
  int64_t phase = 0;          // the display's blanks against the clock's, nanoseconds
  uint64_t swapWork = kMs / 4;
  uint64_t stopsWaitingAfter = 0;  // nanoseconds into the run; 0: never
};

struct Played {
  int presents = 0;
  uint64_t clockWaits = 0;
  bool swapIsTheWait = false;
};

// One second of frames that each take `render` to draw before their present.
Played PlayOneSecond(FramePacer& pacer, const Display& display, uint64_t render) {
  const uint64_t period = 1'000'000'000ull / static_cast<unsigned>(VerticalBlankRate());
  UseManualClock(true, kStart);
  SetManualClockStep(0);
  auto swap = [&] {
    AdvanceManualClock(display.swapWork);
    const uint64_t now = PerfCounter();
    const bool waits = display.waitsForBlank &&
                       (display.stopsWaitingAfter == 0 || now - kStart < display.stopsWaitingAfter);
    if (!waits) return;
    // The display's blank k falls at k periods plus its phase.
    const uint64_t shifted = now - static_cast<uint64_t>(display.phase);
    SleepUntilCounter(((shifted / period) + 1) * period + static_cast<uint64_t>(display.phase));
  };
  Played run;
  while (PerfCounter() - kStart < 1'000'000'000ull) {
    AdvanceManualClock(render);
    pacer.Present(swap);
    ++run.presents;
  }
  run.clockWaits = pacer.ClockWaits();
  run.swapIsTheWait = pacer.SwapIsTheWait();
  UseManualClock(false);
  return run;
}

TEST(FramePacer, KeepsToTheRefreshWithOneWaitAFrame) {
  const int rate = VerticalBlankRate();
  struct Case {
    const char* what;
    Display display;
    uint64_t render;
    int swapIsTheWait;  // -1: either; the pacer may go back and forth, as long as it paces
  };
  const Case cases[] = {
      // The display's blank falls 6 ms before the clock's, and a frame takes 12 ms: a
      // wait on the clock after the swap would make every swap miss its blank.
      {"blanks before the clock's, long frames", {true, -6 * static_cast<int64_t>(kMs)}, 12 * kMs, 1},
      // Here the swap waits only now and then: the frame's one wait is the swap's or the
      // clock's.
      {"blanks after the clock's, long frames", {true, 3 * static_cast<int64_t>(kMs)}, 15 * kMs, -1},
      {"blanks on the clock's, short frames", {true, 0}, 1 * kMs, 1},
      {"blanks before the clock's, short frames", {true, -6 * static_cast<int64_t>(kMs)}, 2 * kMs, 1},
      // No blank to wait for in the swap (Xvfb, the offscreen driver): the clock waits.
      {"a swap that comes back at once", {false}, 1 * kMs, 0},
      {"a slow swap that comes back without a blank", {false, 0, 3 * kMs}, 1 * kMs, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer(true, true);
    const Played run = PlayOneSecond(pacer, c.display, c.render);
    // The first swaps, before the pacer knows the display waits, may miss a blank.
    EXPECT_NEAR(run.presents, rate, 2);
    if (c.swapIsTheWait >= 0) {
      EXPECT_EQ(run.swapIsTheWait, c.swapIsTheWait == 1);
    }
    if (c.display.waitsForBlank) {
      // The swaps that showed the display waits were paced by the clock as well.
      EXPECT_LE(run.clockWaits, static_cast<uint64_t>(FramePacer::kAgreeingSwaps))
          << "the swap waits: the clock must not wait as well";
    } else {
      EXPECT_GE(run.clockWaits, static_cast<uint64_t>(rate - 2));
    }
  }
}

TEST(FramePacer, FramesSlowerThanTheRefreshAreNotHeldBack) {
  for (const bool waits : {true, false}) {
    SCOPED_TRACE(waits ? "a swap that waits for the blank" : "a swap that comes back at once");
    FramePacer pacer(true, true);
    Display display;
    display.waitsForBlank = waits;
    const Played run = PlayOneSecond(pacer, display, 20 * kMs);
    // Each frame takes two periods where the swap waits for the next blank after 20 ms.
    EXPECT_NEAR(run.presents, waits ? VerticalBlankRate() / 2 : 1000 / 20, 1);
    EXPECT_EQ(run.clockWaits, 0u);
  }
}

// A display that stops waiting (the window hidden) hands the pacing back to the clock: the
// frames it lets through meanwhile wait for its blanks as the last swaps placed them.
TEST(FramePacer, TheClockTakesOverWhenTheSwapStopsWaiting) {
  FramePacer pacer(true, true);
  Display display;
  display.phase = -5 * static_cast<int64_t>(kMs);
  display.stopsWaitingAfter = 500 * kMs;
  const Played run = PlayOneSecond(pacer, display, 2 * kMs);
  EXPECT_NEAR(run.presents, VerticalBlankRate(), 1);
  EXPECT_FALSE(run.swapIsTheWait);
  EXPECT_GE(run.clockWaits, static_cast<uint64_t>(VerticalBlankRate() / 2 - 2));
}

// Without the swap interval in force, or at interval immediate, nothing is learned from
// the swaps: the clock alone waits, or nothing does.
TEST(FramePacer, TheIntervalDecidesWhetherAndHowToWait) {
  {
    FramePacer pacer(true, false);
    Display display;
    display.waitsForBlank = false;
    const Played run = PlayOneSecond(pacer, display, 1 * kMs);
    EXPECT_NEAR(run.presents, VerticalBlankRate(), 1);
    EXPECT_FALSE(run.swapIsTheWait);
  }
  {
    FramePacer pacer(false, true);
    Display display;
    display.waitsForBlank = false;
    display.swapWork = 0;
    const Played run = PlayOneSecond(pacer, display, 5 * kMs);
    EXPECT_EQ(run.presents, 200);
    EXPECT_EQ(run.clockWaits, 0u);
  }
}

}  // namespace
