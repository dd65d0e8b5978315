#include "game/shell/mouse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/shell/game.h"
#include "game/shell/game_main.h"
#include "game/shell/tests/support/shell_fixture.h"

namespace {

using shelltest::TakeBoxes;

// Cursor pictures whose first pixel tells them apart.
void RegisterCursors() {
  for (int id = 108; id <= 113; ++id) {
    std::vector<uint32_t> argb(16 * 16, 0xFF000000u | static_cast<uint32_t>(id));
    ASSERT_TRUE(plat::RegisterCursorResource(id, argb.data(), 16, 16, 1, 2));
  }
}

class MouseTest : public shelltest::ShellLibraryTest {
 protected:
  void Frame() {
    Pass();
    UpdateMouseState(g_game.stage);
  }
  // The first pixel of the cursor over the window, 0 for the arrow.
  uint32_t Cursor() { return MainNative()->cursorFirstPixel & 0xFFFFFF; }
};

TEST_F(MouseTest, PressEdgeIsTheFirstFrameOfAClickOnly) {
  struct Step {
    bool push, down;
    uint8_t left, pressed;
  } steps[] = {
      {false, false, 0, 0}, {true, true, 1, 1}, {false, false, 1, 0},
      {false, false, 1, 0}, {true, false, 0, 0}, {true, true, 1, 1},
  };
  for (const Step& s : steps) {
    if (s.push) backend_->PushButton(1, s.down, 20, 30);
    Frame();
    EXPECT_EQ(g_mouse.left, s.left);
    EXPECT_EQ(LeftButtonPressedNow(), s.pressed != 0);
  }
  backend_->PushButton(3, true, 20, 30);
  Frame();
  EXPECT_EQ(g_mouse.right, 1);
  EXPECT_EQ(g_mouse.prevRight, 0);
  Frame();
  EXPECT_EQ(g_mouse.prevRight, 1);
  EXPECT_EQ(g_mouse.x, 20);
  EXPECT_EQ(g_mouse.y, 30);
}

// A press and its release queued between two frames, as a touchpad's tap sends them: the
// next frame sees the button down (one click), the frame after it up again.
TEST_F(MouseTest, APressReleasedBeforeTheFrameIsOneClick) {
  Frame();
  for (const int button : {1, 3}) {
    SCOPED_TRACE(button);
    backend_->PushButton(button, true, 20, 30);
    backend_->PushButton(button, false, 20, 30);
    Frame();
    EXPECT_EQ(button == 1 ? g_mouse.left : g_mouse.right, 1);
    EXPECT_EQ(button == 1 ? g_mouse.prevLeft : g_mouse.prevRight, 0);
    Frame();
    EXPECT_EQ(g_mouse.left, 0);
    EXPECT_EQ(g_mouse.right, 0);
    EXPECT_FALSE(LeftButtonPressedNow());
  }
  // A button held over frames is one click too, and its release is not another.
  backend_->PushButton(1, true, 20, 30);
  Frame();
  EXPECT_TRUE(LeftButtonPressedNow());
  Frame();
  backend_->PushButton(1, false, 20, 30);
  Frame();
  EXPECT_EQ(g_mouse.left, 0);
  Frame();
  EXPECT_EQ(g_mouse.left, 0);
}

TEST_F(MouseTest, WheelAddsUpOnlyWhileEnabled) {
  backend_->PushWheel(1);
  backend_->PushWheel(1);
  Frame();
  EXPECT_EQ(g_mouse.wheel, 0);
  g_mouse.wheelEnabled = 1;
  backend_->PushWheel(1);
  backend_->PushWheel(1);
  backend_->PushWheel(-1);
  Frame();
  EXPECT_EQ(g_mouse.wheel, 1);
  backend_->PushWheel(1);
  Frame();
  EXPECT_EQ(g_mouse.wheel, 2);
  g_mouse.wheelEnabled = 0;
  backend_->PushWheel(1);
  Frame();
  EXPECT_EQ(g_mouse.wheel, 0);
  g_mouse.wheelEnabled = 1;
  Frame();
  EXPECT_EQ(g_mouse.wheel, 0);  // read and dropped while off
}

TEST_F(MouseTest, CursorNumbersOutsideTheTableAreReportedAndGiveTheArrowBack) {
  RegisterCursors();
  SetMouseCursor(3);
  EXPECT_EQ(Cursor(), 110u);
  EXPECT_EQ(g_currentCursor, 3);
  for (int number : {0, 7, 255}) SetMouseCursor(number);
  EXPECT_EQ(Cursor(), 0u);
  EXPECT_EQ(g_savedArrow, 0);
  EXPECT_EQ(g_currentCursor, 3);
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{"Message|指定したマウスカーソルはありません\n0",
                                                   "Message|指定したマウスカーソルはありません\n7",
                                                   "Message|指定したマウスカーソルはありません"}));
  EXPECT_EQ(LogFile(), "指定したマウスカーソルはありません\r\n");
}

TEST_F(MouseTest, CursorResourcesAndTheArrow) {
  const int before = MainNative()->cursorChanges;
  SetMouseCursor(-1);  // nothing installed: nothing to give back
  SetMouseCursor(2);   // no picture registered: the number is kept, the arrow stays
  EXPECT_EQ(MainNative()->cursorChanges, before);
  EXPECT_EQ(g_currentCursor, 2);
  EXPECT_EQ(g_savedArrow, 0);

  RegisterCursors();
  for (int number = 1; number <= 6; ++number) {
    SetMouseCursor(number);
    EXPECT_EQ(Cursor(), static_cast<uint32_t>(107 + number));
    EXPECT_EQ(MainNative()->cursorHotX, 1);
    EXPECT_EQ(MainNative()->cursorHotY, 2);
  }
  SetMouseCursor(-1);
  EXPECT_EQ(Cursor(), 0u);
  EXPECT_EQ(MainNative()->cursorWidth, 0);
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(MouseTest, CursorOnEnterLeaveAndDeactivation) {
  RegisterCursors();
  // Before any scene chose a cursor the window keeps its arrow, and nothing is reported.
  backend_->PushMouseMove(5, 5);
  Frame();
  EXPECT_EQ(Cursor(), 0u);
  EXPECT_EQ(g_mouseTracking, 1);
  EXPECT_TRUE(TakeBoxes().empty());
  backend_->PushSimple(plat::InputEvent::Kind::MouseLeave);
  Frame();
  EXPECT_EQ(g_mouseTracking, 0);

  g_currentCursor = 1;
  backend_->PushMouseMove(6, 6);
  Frame();
  EXPECT_EQ(Cursor(), 108u);
  const int changes = MainNative()->cursorChanges;
  // Tracking is asked once: further moves install nothing again.
  backend_->PushMouseMove(7, 7);
  backend_->PushMouseMove(8, 8);
  Frame();
  EXPECT_EQ(MainNative()->cursorChanges, changes);

  backend_->PushSimple(plat::InputEvent::Kind::MouseLeave);
  Frame();
  EXPECT_EQ(Cursor(), 0u);
  EXPECT_EQ(g_mouseTracking, 0);
  backend_->PushMouseMove(9, 9);
  Frame();
  EXPECT_EQ(Cursor(), 108u);

  // Another window takes the focus: the arrow comes back at the next frame. An inactive
  // window's pump waits for the focus to come back, so the reactivation is queued before
  // that frame: the frame restores the arrow, then its pump takes the focus back.
  plat::SendMessage(Window(), plat::WM_ACTIVATE, plat::WA_INACTIVE, 0);
  plat::PostMessage(Window(), plat::WM_ACTIVATE, plat::WA_ACTIVE, 0);
  UpdateMouseState(g_game.stage);
  EXPECT_EQ(Cursor(), 0u);
  // Coming back with the mouse installs the game's cursor again.
  backend_->PushSimple(plat::InputEvent::Kind::MouseLeave);
  backend_->PushMouseMove(10, 10);
  Frame();
  EXPECT_EQ(Cursor(), 108u);
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
