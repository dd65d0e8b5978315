#include "game/shell/mouse.h"

#include "game/shell/messages.h"
#include "media/qzlib.h"

void UpdateMouseState(StageController& stage) {
  g_mouse.prevLeft = g_mouse.left;
  g_mouse.prevRight = g_mouse.right;
  if (!IsWindowActive()) SetMouseCursor(-1);
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  g_mouse.x = x;
  g_mouse.y = y;
  const int buttons = GetMouseButtons();
  g_mouse.left = (buttons & 1) != 0 ? 1 : 0;
  g_mouse.right = (buttons & 2) != 0 ? 1 : 0;
  if (g_mouse.wheelEnabled) {
    g_mouse.wheel += GetMouseWheelCount(1);
  } else {
    GetMouseWheelCount(1);
    g_mouse.wheel = 0;
  }
}

bool LeftButtonPressedNow() { return g_mouse.left == 1 && g_mouse.prevLeft == 0; }

namespace {

// The game's cursor stands in the arrow of the game's own window only, so a game that
// ends without restoring it leaves every other program's pointer as it was.
void RestoreArrow() {
  if (!g_savedArrow) return;
  g_savedArrow = 0;
  plat::SetWindowCursor(GetMainWindowHandle(), 0);
}

}  // namespace

void SetMouseCursor(int32_t number) {
  if (number == -1) {
    RestoreArrow();
    return;
  }
  if (number >= 1 && number <= kCursorCount) {
    g_currentCursor = number;
    if (plat::SetWindowCursor(GetMainWindowHandle(), number + kCursorResourceBase)) g_savedArrow = 1;
    return;
  }
  ShowMessage(number, 255, "指定したマウスカーソルはありません");
  RestoreArrow();
}
