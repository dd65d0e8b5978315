// Window mode and window settings in their simplest valid form, until the window-mode
// work replaces this file: the mode flag and the title are stored, the window keeps the
// size and place it was created with, and the cursor follows the wanted show state.
#include <cstring>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/system_info.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/platform/window.h"

namespace {
// The mode flag and icon id here are private to this file, as in the full window-settings code.
int g_windowMode = 0;
int g_iconId = 0;
}  // namespace

int SelectWindowMode(int windowMode) {
  WriteLog("SelectWindowMode実行 \n");
  // Nonzero means window mode; the same mode returns at once, and a change only clears the
  // display-change flag and stores the flag, with no restyle or screen change.
  if ((windowMode != 0 ? 1 : 0) == g_windowMode) return 0;
  g_mainWindow.displayChanged = 0;
  SetWindowModeFlag(windowMode);
  return 0;
}

int SetWindowModeFlag(int windowMode) {
  g_windowMode = windowMode != 0 ? 1 : 0;
  WriteLog(g_windowMode ? "ウインドウモードフラグが立てられました\n" : "ウインドウモードフラグが倒されました\n");
  return 0;
}

int QueryWindowMode() { return g_windowMode; }

int SetMainWindowTitle(const char* text) {
  CopyStringBounded(g_mainWindowSettings.title, text != nullptr ? text : "",
                    static_cast<int>(sizeof g_mainWindowSettings.title));
  if (g_mainWindow.window != nullptr) plat::SetWindowText(g_mainWindow.window, g_mainWindowSettings.title);
  return 0;
}

int SetWindowIcon(int id) {
  // Only the low 16 bits are kept; the window class icon is not changed.
  g_iconId = id & 0xFFFF;
  return 0;
}

int GetWindowIconId() { return g_iconId; }

double GetWindowScale(double* x, double* y) {
  // The scale is always 1.0 here, in both modes.
  if (x != nullptr) *x = 1.0;
  if (y != nullptr) *y = 1.0;
  return 1.0;
}

// Both sizing calls leave the window as it was created.
int SetWindowStyleForMode() { return 0; }

int FitWindowToClientSize() { return 0; }

int OnWindowMoved(plat::LPARAM lParam) {
  // The signed words of lParam give the new client origin; the stored width and height are kept.
  const int x = plat::SignedLowWord(static_cast<uintptr_t>(lParam));
  const int y = plat::SignedHighWord(static_cast<uintptr_t>(lParam));
  const int w = g_mainWindow.clientRect.right - g_mainWindow.clientRect.left;
  const int h = g_mainWindow.clientRect.bottom - g_mainWindow.clientRect.top;
  g_mainWindow.clientRect = plat::RECT{x, y, x + w, y + h};
  return 0;
}

// The topmost argument is ignored; only foreground activation is asked for.
int ForceForegroundWindow(plat::HWND window, int) {
  plat::SetForegroundWindow(window);
  return 0;
}

int GetMousePosition(int* x, int* y) {
  plat::POINT p{};
  plat::GetCursorPos(p);
  // Window mode gives client coordinates with no scaling or tool-bar offset; full screen gives
  // screen coordinates.
  if (g_windowMode) {
    p.x -= g_mainWindow.clientRect.left;
    p.y -= g_mainWindow.clientRect.top;
  }
  if (x != nullptr) *x = p.x;
  if (y != nullptr) *y = p.y;
  return 0;
}

int ApplyCursorVisibility(int state) {
  if (state != -1) g_mainWindow.cursorWanted = state;
  const int visible = g_mainWindow.cursorWanted == 1 ? 1 : 0;
  // -1 keeps the stored wish and re-applies it even when the shown state already matches.
  if (state != -1 && visible == g_mainWindow.cursorShown) return 0;
  if (visible) {
    // The loops drive the ShowCursor counter to 0 for shown and to -1 for hidden, whatever it was
    // before.
    while (plat::ShowCursor(true) < 0) {
    }
  } else {
    while (plat::ShowCursor(false) >= 0) {
    }
  }
  if (g_mainWindow.window != nullptr) {
    plat::PostMessage(g_mainWindow.window, plat::WM_SETCURSOR,
                      reinterpret_cast<plat::WPARAM>(g_mainWindow.window), 0);
  }
  g_mainWindow.cursorShown = visible;
  return 0;
}

// Does nothing; the near-top cursor tracking is not kept here.
int UpdateFullScreenMenu() { return 0; }

int GetDesktopScreenInfo(int* width, int* height, int* colorBits) {
  int w = g_systemInfo.desktopWidth;
  int h = g_systemInfo.desktopHeight;
  int bits = g_systemInfo.desktopColorBits;
  // Before init the live desktop mode, when readable, replaces the cached system values.
  if (!g_libInitialised) {
    plat::DisplayMode mode{};
    if (plat::GetDesktopMode(mode)) {
      w = mode.width;
      h = mode.height;
      bits = mode.bitsPerPixel;
    }
  }
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (colorBits != nullptr) *colorBits = bits;
  return 0;
}
