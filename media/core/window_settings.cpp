// Window mode and window settings: the switch between window mode (a captioned window
// whose client area has the scaled screen size) and full-screen mode (a topmost popup
// covering the display), the styles and sizing of each, the mouse position in
// screen-image pixels and the cursor's visibility.
#include "media/core/window_settings.h"

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/system_info.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"

namespace {

using namespace plat;

// In full-screen mode the cursor counts as near the top within this many pixels.
constexpr int kNearTopPixels = 60;

// Settings: they live outside the window-state block and survive the window's creation.
int g_windowMode = 0;
// Set to 1 by SelectWindowMode and by FitWindowToClientSize; while it is 0, the window-mode style
// is applied without WS_VISIBLE.
int g_visibleStyle = 0;
double g_scaleX = 0.0;  // 0 or below reads as 1.0
double g_scaleY = 0.0;
int g_iconId = 0;
// Written only by UpdateFullScreenMenu and cleared when SelectWindowMode ends in full-screen mode,
// so it never stays stale after a switch.
int g_cursorNearTop = 0;

// Truncates the scaled size, e.g. 640 * 1.5 = 960 and 480 * 1.25 = 600; it is used for heights as
// well as widths.
int ScreenWidthScaled(int screenWidth, double scale) { return DoubleToIntTrunc(screenWidth * scale); }

// The outputs start at 640 x 480 before the query is asked to fill them, so both always hold a
// value afterwards.
void ScreenSize(int* width, int* height) {
  *width = 640;
  *height = 480;
  QueryScreenSizeDefaulted(width, height);
}

// Brings the window to the front and posts WM_SETCURSOR so the cursor is set again for the new
// style.
void FinishStyleChange(HWND window) {
  WriteLog("完了\n");
  SetForegroundWindow(window);
  PostMessage(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 0);
}

}  // namespace

int SelectWindowMode(int windowMode) {
  WriteLog("SelectWindowMode実行 \n");
  // Any nonzero argument means window mode, so 2 and 1 both compare equal to a stored 1 and the
  // call returns at once.
  const int wanted = windowMode != 0 ? 1 : 0;
  if (wanted == g_windowMode) return 0;

  // Cleared before the switch, so a value left over from an earlier display change cannot end the
  // wait below early.
  g_visibleStyle = 1;
  g_mainWindow.displayChanged = 0;
  SetWindowModeFlag(wanted);
  // Before the window exists only the flag changes; the style is applied when the window is
  // created.
  if (g_mainWindow.window == nullptr) return 0;

  // The in-progress flag brackets the restyle, the screen change and the message pump that waits
  // for it.
  g_mainWindow.modeChangeInProgress = 1;
  SetWindowStyleForMode();
  const int result = ChangeScreenMode(-1, -1, -1, 1, -1);
  // Pumps messages until the pump returns nonzero or the display-change flag gets set while
  // messages are handled.
  while (ProcessMessagesOnce() == 0 && !g_mainWindow.displayChanged) {
  }
  g_mainWindow.modeChangeInProgress = 0;
  if (!g_windowMode) g_cursorNearTop = 0;
  return result;
}

int SetWindowModeFlag(int windowMode) {
  // Stores the flag only; no window is restyled here, which is why SelectWindowMode calls
  // SetWindowStyleForMode itself.
  g_windowMode = windowMode != 0 ? 1 : 0;
  WriteLog(g_windowMode ? "ウインドウモードフラグが立てられました\n" : "ウインドウモードフラグが倒されました\n");
  return 0;
}

int QueryWindowMode() { return g_windowMode; }

int SetMainWindowTitle(const char* text) {
  // A null title is stored as empty, and the copy is bounded by the 256-byte settings field.
  CopyStringBounded(g_mainWindowSettings.title, text != nullptr ? text : "",
                    static_cast<int>(sizeof g_mainWindowSettings.title));
  if (g_mainWindow.window != nullptr) SetWindowText(g_mainWindow.window, g_mainWindowSettings.title);
  return 0;
}

int SetWindowIcon(int id) {
  // Only the low 16 bits are kept, e.g. 0x10065 is stored as 0x65.
  g_iconId = id & 0xFFFF;
  if (g_mainWindow.window != nullptr) {
    // Id 0 falls back to the system application icon; the icon is set on the window class, not on
    // the window alone.
    SetClassIcon(g_mainWindow.className, g_iconId != 0 ? g_iconId : IDI_APPLICATION);
  }
  return 0;
}

int GetWindowIconId() { return g_iconId; }

int SetWindowScale(double x, double y) {
  // Stored as given; values of 0 or below are only replaced by 1.0 when read through
  // GetWindowScale.
  g_scaleX = x;
  g_scaleY = y;
  return 0;
}

double GetWindowScale(double* x, double* y) {
  // E.g. stored scales 0 and 2.0 in window mode read as 1.0 and 2.0; in full-screen mode both read
  // as 1.0 whatever is stored.
  double sx = g_scaleX > 0.0 ? g_scaleX : 1.0;
  double sy = g_scaleY > 0.0 ? g_scaleY : 1.0;
  if (!g_windowMode) sx = sy = 1.0;
  if (x != nullptr) *x = sx;
  if (y != nullptr) *y = sy;
  return sx;
}

int SetWindowStyleForMode() {
  const HWND window = g_mainWindow.window;
  if (window == nullptr) return 0;
  int screenWidth, screenHeight;
  ScreenSize(&screenWidth, &screenHeight);

  if (!g_windowMode) {
    WriteLog("ウインドウスタイルをフルスクリーンモード用に変更します... ");
    // Full screen: a topmost popup placed at 0,0 with exactly the screen size, and the cursor
    // hidden.
    SetWindowExStyle(window, kFullScreenExStyle);
    SetWindowStyle(window, kFullScreenStyle);
    g_mainWindow.clientRect = RECT{0, 0, screenWidth, screenHeight};
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, screenWidth, screenHeight, SWP_NOREDRAW);
    ApplyCursorVisibility(0);
  } else {
    WriteLog("ウインドウスタイルをウインドウモード用に変更します... ");
    // WS_VISIBLE is added only once g_visibleStyle is set, so the window can be restyled without
    // being shown yet.
    const uint32_t style = kWindowModeStyle | (g_visibleStyle ? WS_VISIBLE : 0);
    SetWindowExStyle(window, kWindowModeExStyle);
    SetWindowStyle(window, style);
    double scaleX, scaleY;
    GetWindowScale(&scaleX, &scaleY);
    // The client size is the scaled screen size plus the tool-bar height; AdjustWindowRectEx then
    // grows it to the outer size.
    RECT outer{0, 0, ScreenWidthScaled(screenWidth, scaleX),
               ScreenWidthScaled(screenHeight, scaleY) + QueryToolBarHeight()};
    AdjustWindowRectEx(outer, style, kWindowModeExStyle);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    int desktopWidth = 0, desktopHeight = 0;
    GetDesktopScreenInfo(&desktopWidth, &desktopHeight, nullptr);
    // Centres the outer rectangle on the desktop, e.g. a 970 x 750 window on a 1920 x 1080 desktop
    // is placed at 475, 165.
    int x = (desktopWidth - outerWidth) / 2;
    int y = (desktopHeight - outerHeight) / 2;
    // HWND_NOTOPMOST drops the topmost state a previous full-screen style left on the window.
    SetWindowPos(window, HWND_NOTOPMOST, x, y, outerWidth, outerHeight, 0);
    SetWindowPos(window, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER);
    // A client area that would start left of or above the desktop is moved onto it.
    RECT client{};
    GetClientRect(window, client);
    POINT origin{0, 0};
    ClientToScreen(window, origin);
    bool moved = false;
    // When the window is larger than the desktop, centring gives a negative origin; e.g. a client
    // origin at x = -20 moves the window 20 pixels right.
    if (origin.x < 0) {
      x -= origin.x;
      origin.x = 0;
      moved = true;
    }
    if (origin.y < 0) {
      y -= origin.y;
      origin.y = 0;
      moved = true;
    }
    if (moved) SetWindowPos(window, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER);
    // The stored client rectangle comes from the corrected screen origin and the client size,
    // matching the second SetWindowPos.
    g_mainWindow.clientRect = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    ApplyCursorVisibility(1);
  }
  FinishStyleChange(window);
  return 0;
}

// Keeps the window's top-left corner and resizes it so the client area becomes the scaled screen
// size plus the tool-bar height.
int FitWindowToClientSize() {
  const HWND window = g_mainWindow.window;
  if (window == nullptr) return 0;
  int screenWidth, screenHeight;
  ScreenSize(&screenWidth, &screenHeight);
  double scaleX, scaleY;
  GetWindowScale(&scaleX, &scaleY);
  const int clientWidth = ScreenWidthScaled(screenWidth, scaleX);
  const int clientHeight = ScreenWidthScaled(screenHeight, scaleY);
  RECT outer{}, client{};
  GetWindowRect(window, outer);
  // If the client rectangle cannot be read, nothing is changed and 0 is still returned.
  if (!GetClientRect(window, client)) return 0;
  RECT& stored = g_mainWindow.clientRect;
  // Only the right and bottom of the stored rectangle change; its origin stays as OnWindowMoved
  // last set it.
  stored.right = stored.left + clientWidth;
  stored.bottom = stored.top + clientHeight;
  // The frame size is outer minus client, e.g. an outer width of 656 with a 640 client gives 16,
  // so a 960 client needs a 976-wide window.
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  MoveWindow(window, outer.left, outer.top, frameWidth + clientWidth,
             frameHeight + clientHeight + QueryToolBarHeight(), true);
  // The first fit in window mode also turns on the visible style and restyles, which shows the
  // window.
  if (g_windowMode && !g_visibleStyle) {
    g_visibleStyle = 1;
    SetWindowStyleForMode();
  }
  return 0;
}

// The low and high words of lParam are sign-extended, so a client origin left of or above the
// primary display is kept negative.
int OnWindowMoved(LPARAM lParam) {
  const int x = SignedLowWord(static_cast<uintptr_t>(lParam));
  const int y = SignedHighWord(static_cast<uintptr_t>(lParam));
  RECT& c = g_mainWindow.clientRect;
  const int width = c.right - c.left;
  const int height = c.bottom - c.top;
  // The new origin is stored with the old width and height, so moving never resizes the stored
  // rectangle.
  c = RECT{x, y, x + width, y + height};
  // With draw target -4, the mask screen is switched off and back to its requested state, so it is
  // applied again after the move.
  if (GetDrawTarget() == -4) {
    const int requested = IsMaskScreenRequested();
    SetMaskScreenEnabled(0);
    SetMaskScreenEnabled(requested);
  }
  const QzRect area = g_drawState.ClipRect;
  // The current clip rectangle is applied again unchanged after the move.
  SetDrawClipRect(area.left, area.top, area.right, area.bottom);
  return 0;
}

int ForceForegroundWindow(HWND window, int topmost) {
  // One desktop session hands the focus over without the attach-and-time-out dance.
  SetForegroundWindow(window);
  // Only topmost == 1 acts here, and it always raises the main window, not the window passed in,
  // without moving, sizing or activating it.
  if (topmost == 1 && g_mainWindow.window != nullptr) {
    SetWindowPos(g_mainWindow.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return 0;
}

int GetMousePosition(int* x, int* y) {
  POINT p{};
  GetCursorPos(p);
  int mx = p.x;
  int my = p.y;
  // In full-screen mode the cursor's screen position is returned as it is.
  if (g_windowMode) {
    double scaleX, scaleY;
    GetWindowScale(&scaleX, &scaleY);
    // Window mode: e.g. a cursor at screen x 700 with client left 100 and scale 1.5 gives (700 -
    // 100) / 1.5 = 400.
    mx = DoubleToIntTrunc((p.x - g_mainWindow.clientRect.left) / scaleX);
    my = DoubleToIntTrunc((p.y - g_mainWindow.clientRect.top - QueryToolBarHeight()) / scaleY);
  }
  if (x != nullptr) *x = mx;
  if (y != nullptr) *y = my;
  return 0;
}

int ApplyCursorVisibility(int state) {
  // -1 keeps the stored wish and also skips the early return below, so the cursor state is applied
  // again even when it already matches.
  if (state != -1) g_mainWindow.cursorWanted = state;
  // Only 1 shows the cursor; 0, 2 or any other stored value hides it.
  const int visible = g_mainWindow.cursorWanted == 1 ? 1 : 0;
  if (state != -1 && visible == g_mainWindow.cursorShown) return 0;
  if (visible) {
    // ShowCursor moves a display counter and returns it; showing loops until the counter reaches
    // 0, hiding until it drops to -1, whatever the counter was before.
    while (ShowCursor(true) < 0) {
    }
  } else {
    while (ShowCursor(false) >= 0) {
    }
  }
  if (g_mainWindow.window != nullptr) {
    // Posting WM_SETCURSOR makes the window set its cursor again with the new visibility.
    PostMessage(g_mainWindow.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(g_mainWindow.window), 0);
  }
  g_mainWindow.cursorShown = visible;
  return 0;
}

int UpdateFullScreenMenu() {
  // Only full-screen mode tracks the cursor near the top.
  if (g_windowMode) return 0;
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  // On rendering path 1 the near-top flag is left alone and the cursor wish is applied again only
  // below 60 pixels.
  if (GetRenderingPathInUse() == 1) {
    if (y > kNearTopPixels) ApplyCursorVisibility(g_mainWindow.cursorWanted);
    return 0;
  }
  // y = 59 counts as near the top, y = 60 does not.
  g_cursorNearTop = y < kNearTopPixels ? 1 : 0;
  RefreshDialogBoxMode(g_cursorNearTop);
  ApplyCursorVisibility(g_mainWindow.cursorWanted);
  return 0;
}

int IsCursorNearTop() { return g_cursorNearTop; }

int GetDesktopScreenInfo(int* width, int* height, int* colorBits) {
  // After init the cached system values are returned; before it, the live desktop mode replaces
  // them when it can be read, else the cached ones stand.
  int w = g_systemInfo.desktopWidth;
  int h = g_systemInfo.desktopHeight;
  int bits = g_systemInfo.desktopColorBits;
  if (!g_libInitialised) {
    DisplayMode mode{};
    if (GetDesktopMode(mode)) {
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

int GetClientScreenRect(RECT* rect) {
  // A null pointer is ignored and 0 is still returned.
  if (rect != nullptr) *rect = g_mainWindow.clientRect;
  return 0;
}

int IsMenuVisible() { return 0; }
int SetMenuShown(int) { return 0; }
int CollectMenuItems() { return -1; }
int ReadMenuItemInfo(int, char*, int) { return -1; }
int GetMenuItemTextById(int, char*, int) { return -1; }
int FindToolBarButtonIndex(int) { return -1; }
// The tool-bar height added in the sizing and mouse calculations above is therefore always 0.
int QueryToolBarHeight() { return 0; }
int RemoveAllToolBarButtons() { return -1; }
