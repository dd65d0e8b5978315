#include "game/shell/game_main.h"

#include "game/shell/game.h"
#include "game/shell/mouse.h"

void MakeBasicColours() {
  g_standardColours[kBlack] = ComposeColorValue(0, 0, 0);
  g_standardColours[kWhite] = ComposeColorValue(255, 255, 255);
  g_standardColours[kGrey] = ComposeColorValue(128, 128, 128);
  g_standardColours[kLightYellow] = ComposeColorValue(255, 255, 128);
  g_standardColours[kPink] = ComposeColorValue(247, 171, 166);
}

void WaitKeysReleased() {
  // A window closed while a button is held never sees it released: the end of the
  // program ends the wait too.
  while ((g_mouse.left || g_mouse.right) && !IsEndRequested()) {
    UpdateMouseState(g_game.stage);
    WaitMilliseconds(50);
  }
}

plat::LRESULT HookWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_TIMER:
      if (wParam != kPlayClockTimerId) break;
      g_playClock += 1;
      if (g_playClock >= kPlayClockWrap) g_playClock = 0;
      return 0;
    case plat::WM_MOUSEMOVE:
      if (!g_mouseTracking && plat::TrackMouseLeave(window)) {
        // Before the first scene chooses a cursor there is none to show: the window keeps
        // the arrow rather than reporting cursor 0.
        if (g_currentCursor != 0) SetMouseCursor(g_currentCursor);
        g_mouseTracking = 1;
      }
      return 0;
    case plat::WM_MOUSELEAVE:
      SetMouseCursor(-1);
      g_mouseTracking = 0;
      return 0;
    default:
      break;
  }
  return plat::DefWindowProc(window, message, wParam, lParam);
}
