// The vertical-blank clock: where the blanks fall, the rate they keep to, the waits under
// the manual clock and scripted blanks; and the hold on the display system the clock's
// rate is read from.
#include <gtest/gtest.h>

#include <cstdint>

#include "media/platform/clock.h"
#include "media/platform/vblank_clock.h"
#include "media/platform/window.h"
#include "media/platform/window_backend.h"

namespace {

using namespace plat;

TEST(VerticalBlankTimes, NextBlankIsTheFirstMultipleOfThePeriodAfterNow) {
  struct Case {
    uint64_t now;
    int rate;
    uint64_t next;
  };
  const Case cases[] = {
      {0, 60, 16'666'667},                                  // rounded up to whole nanoseconds
      {16'666'666, 60, 16'666'667},
      {16'666'667, 60, 33'333'334},                         // a blank beginning now has passed
      {999'999'999, 60, 1'000'000'000},                     // the 60th blank lies on the second
      {1'000'000'000, 60, 1'016'666'667},
      {0, 75, 13'333'334},
      {0, 0, 16'666'667},                                   // no rate: 60 Hz
      {1'000'000'000'000'000'000ull, 60, 1'000'000'000'016'666'667ull},  // no drift after years
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextVerticalBlankAfter(c.now, c.rate), c.next) << c.now << " at " << c.rate << " Hz";
  }
}

TEST(VerticalBlankTimes, LatestBlankIsTheLastStartAtOrBeforeNow) {
  struct Case {
    uint64_t now;
    int rate;
    uint64_t latest;
  };
  const Case cases[] = {
      {0, 60, 0},
      {16'666'666, 60, 0},
      {16'666'667, 60, 16'666'667},  // a blank beginning now is the latest
      {33'333'333, 60, 16'666'667},
      {1'000'000'000, 60, 1'000'000'000},
      {13'333'333, 75, 0},
      {20'000'000, 0, 16'666'667},  // no rate: 60 Hz
      {1'000'000'000'000'000'001ull, 60, 1'000'000'000'000'000'000ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LatestVerticalBlankAtOrBefore(c.now, c.rate), c.latest) << c.now << " at " << c.rate << " Hz";
  }
}

class VerticalBlankClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageLayerForTests();
    backend_ = &UseScriptedWindowBackend();
    backend_->Reset();
    UseManualClock(true, 1'000'000'000);
  }
  void TearDown() override {
    ClearScriptedVerticalBlanks();
    ResetMessageLayerForTests();
    UseManualClock(false);
  }
  ScriptedWindowBackend* backend_ = nullptr;
};

TEST_F(VerticalBlankClockTest, RateComesFromTheModeShownAndIsSixtyWhenItNamesNone) {
  EXPECT_EQ(VerticalBlankRate(), 60);  // no display system running
  ASSERT_TRUE(HoldDisplaySystem());
  backend_->SetDesktopMode(DisplayMode{1280, 1024, 32, 75});
  EXPECT_EQ(VerticalBlankRate(), 75);
  backend_->SetDesktopMode(DisplayMode{1280, 1024, 32, 0});
  EXPECT_EQ(VerticalBlankRate(), 60);

  // A full-screen mode with a rate of its own rules while it is shown.
  WindowClass c;
  c.name = "BlankClass";
  c.proc = &DefWindowProc;
  ASSERT_TRUE(RegisterWindowClass(c));
  const HWND window = CreateWindowEx(0, "BlankClass", "", WS_POPUP, 0, 0, 640, 480);
  ASSERT_NE(window, nullptr);
  const DisplayMode full{640, 480, 16, 85};
  ASSERT_TRUE(ChangeDisplayMode(window, &full));
  EXPECT_EQ(VerticalBlankRate(), 85);
  const DisplayMode unnamed{640, 480, 16, 0};
  ASSERT_TRUE(ChangeDisplayMode(window, &unnamed));
  EXPECT_EQ(VerticalBlankRate(), 60);
  ReleaseDisplaySystem();
}

TEST_F(VerticalBlankClockTest, WaitsMoveTheManualClockToTheBlanksThenScriptedTimes) {
  SetManualClockStep(0);
  VerticalBlankClock clock;
  clock.WaitForVerticalBlank();
  EXPECT_EQ(PerfCounter(), 1'016'666'667u);
  clock.WaitForVerticalBlank();
  EXPECT_EQ(PerfCounter(), 1'033'333'334u);

  // Scripted blanks one per wait, a past one ending its wait at once; then the periodic.
  ScriptVerticalBlanks({1'040'000'000, 1'035'000'000, 1'045'000'000});
  clock.WaitForVerticalBlank();
  EXPECT_EQ(PerfCounter(), 1'040'000'000u);
  clock.WaitForVerticalBlank();
  EXPECT_EQ(PerfCounter(), 1'040'000'000u);
  clock.WaitForVerticalBlank();
  EXPECT_EQ(PerfCounter(), 1'045'000'000u);
  clock.WaitForVerticalBlank();
  EXPECT_EQ(PerfCounter(), 1'050'000'000u);
  EXPECT_EQ(GetManualClockStats().sleepCalls, 0u);
}

// The periodic blanks' spacing and the latest of them are known without a wait; pending
// scripted blanks have no known spacing.
TEST_F(VerticalBlankClockTest, PeriodAndLatestBlankAreKnownWithoutWaitingUnlessBlanksAreScripted) {
  SetManualClockStep(0);
  VerticalBlankClock clock;
  AdvanceManualClock(20'000'000);
  EXPECT_EQ(clock.KnownPeriod(), 16'666'666u);
  EXPECT_EQ(clock.LatestBlank(), 1'016'666'667u);
  EXPECT_EQ(PerfCounter(), 1'020'000'000u);
  ScriptVerticalBlanks({1'030'000'000});
  EXPECT_EQ(clock.KnownPeriod(), 0u);
  clock.WaitForVerticalBlank();
  EXPECT_EQ(clock.KnownPeriod(), 16'666'666u);
}

TEST_F(VerticalBlankClockTest, HoldKeepsTheDisplaySystemStartedAfterTheLastWindow) {
  ASSERT_TRUE(HoldDisplaySystem());
  EXPECT_TRUE(backend_->started());
  WindowClass c;
  c.name = "HoldClass";
  c.proc = &DefWindowProc;
  ASSERT_TRUE(RegisterWindowClass(c));
  const HWND window = CreateWindowEx(0, "HoldClass", "", WS_POPUP, 0, 0, 64, 64);
  ASSERT_NE(window, nullptr);
  DestroyWindow(window);
  EXPECT_TRUE(backend_->started());
  ReleaseDisplaySystem();
  EXPECT_FALSE(backend_->started());
  ReleaseDisplaySystem();  // one release too many changes nothing
  EXPECT_FALSE(backend_->started());
}

}  // namespace
