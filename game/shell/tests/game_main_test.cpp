/*
 * Tests the main loop's window handling through a scripted backend. They cover the play clock on
 * WM_TIMER, the window timer's catch-up, a close request and a quit ending the pump and the wait
 * for release, and the standard colours. Each test drives the window through the fixture's
 * Window(), backend_ and Pass(), and reads the globals the loop writes.
 */
#include "game/shell/game_main.h"

#include <gtest/gtest.h>

#include "game/shell/game.h"
#include "game/shell/mouse.h"
#include "game/shell/tests/support/shell_fixture.h"
#include "media/platform/clock.h"

namespace {

using shelltest::TakeBoxes;

class GameMainTest : public shelltest::ShellLibraryTest {
 protected:
  // Delivers the timer message straight to the window procedure, with the id as wParam, without
  // going through the pump.
  void Timer(plat::WPARAM id) { plat::SendMessage(Window(), plat::WM_TIMER, id, 0); }
};

TEST_F(GameMainTest, PlayClockCountsTimer100AndWrapsAfterADay) {
  struct Case {
    int32_t before;
    plat::WPARAM id;
    int32_t after;
  } cases[] = {
      {0, 100, 1},           {41, 100, 42},   {8'639'998, 100, 8'639'999}, {8'639'999, 100, 0},
      {5, 101, 5},           {5, 0x7FFF, 5},  {5, 0, 5},                   {8'639'999, 99, 8'639'999},
  };
  // Only id 100 moves the clock, and 8,639,999 plus one wraps to 0, so the clock never reaches
  // 8,640,000.
  for (const Case& c : cases) {
    g_playClock = c.before;
    Timer(c.id);
    EXPECT_EQ(g_playClock, c.after) << c.before << " id " << c.id;
  }
}

TEST_F(GameMainTest, TheWindowTimerAdvancesTheClockAtMostOncePerPumpPass) {
  plat::SetTimer(Window(), kPlayClockTimerId, 10, nullptr);
  // The timer period is 10 and the clock moves in units of 10'000'000 per period, so 35'000'000 is
  // three and a half periods.
  plat::AdvanceManualClock(35'000'000);  // three and a half periods behind
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(g_playClock, 1);
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(g_playClock, 1);  // due again only one period after it was taken
  plat::AdvanceManualClock(10'000'000);
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(g_playClock, 2);
  plat::KillTimer(Window(), kPlayClockTimerId);
}

TEST_F(GameMainTest, CloseWithTheHookInstalledEndsThePump) {
  backend_->PushSimple(plat::InputEvent::Kind::CloseRequest);
  // The pump returns 0 while running and -1 once the close has destroyed the window.
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_FALSE(plat::IsWindow(Window()));
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(GameMainTest, WaitKeysReleasedReturnsOnReleaseAndOnTheEnd) {
  backend_->PushButton(1, true, 10, 10);
  Pass();
  UpdateMouseState(g_game.stage);
  ASSERT_EQ(g_mouse.left, 1);
  backend_->PushButton(1, false, 10, 10);
  WaitKeysReleased();
  EXPECT_EQ(g_mouse.left, 0);

  // Held when the program is asked to end: no release need ever come, the end does.
  backend_->PushButton(3, true, 10, 10);
  Pass();
  UpdateMouseState(g_game.stage);
  ASSERT_EQ(g_mouse.right, 1);
  plat::PostQuitMessage(0);
  WaitKeysReleased();
  // The right button stays held because no release came; the quit alone ended the wait.
  EXPECT_EQ(g_mouse.right, 1);
  EXPECT_EQ(IsEndRequested(), 1);
}

TEST_F(GameMainTest, StandardColoursFollowTheScreenFormat) {
  MakeBasicColours();
  // The window-mode screen is 16-bit R5G6B5.
  const uint32_t expected[] = {0x0000, 0xFFFF, 0x8410, 0xFFF0, 0xF554};
  for (int i = 0; i < kStandardColourCount; ++i) EXPECT_EQ(g_standardColours[i], expected[i]) << i;
}

}  // namespace
