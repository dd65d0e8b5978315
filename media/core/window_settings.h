// Window mode and window settings: the mode switch, styles and sizing of each mode,
// the mouse position in screen-image pixels, the cursor's visibility, and the small
// setters and queries around the main window.
#pragma once

#include <cstdint>

#include "media/platform/window.h"

// The main window's styles in each mode.
constexpr uint32_t kWindowModeStyle =
    plat::WS_POPUP | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX;          // 0x80CA0000
constexpr uint32_t kWindowModeExStyle = plat::WS_EX_WINDOWEDGE | plat::WS_EX_CLIENTEDGE;  // 0x300
constexpr uint32_t kFullScreenStyle = plat::WS_POPUP;                                     // 0x80000000
constexpr uint32_t kFullScreenExStyle = plat::WS_EX_TOPMOST;                              // 8

// 1 window mode, 0 full screen. Before init only the flag changes; after init the
// window is restyled and the screen made afresh. 0, or the screen-mode change's result.
int SelectWindowMode(int windowMode);
int SetWindowModeFlag(int windowMode);
// 1 window mode, 0 full screen.
int QueryWindowMode();
// The title (CP932); the window's caption follows at once when it exists.
int SetMainWindowTitle(const char* text);
// The icon resource id (0: the default application icon).
int SetWindowIcon(int id);
int GetWindowIconId();
// The window-mode client area is the screen size times these; 0 or below reads as 1.0.
int SetWindowScale(double x, double y);
// Scale x; both outputs may be null. 1.0 in full-screen mode.
double GetWindowScale(double* x, double* y);
int SetWindowStyleForMode();
int FitWindowToClientSize();
int OnWindowMoved(plat::LPARAM lParam);
int ForceForegroundWindow(plat::HWND window, int topmost);
// The cursor position in screen-image pixels; either output may be null.
int GetMousePosition(int* x, int* y);
// 0 hides, 1 shows the cursor; -1 applies the current wish again.
int ApplyCursorVisibility(int state);
int UpdateFullScreenMenu();
// 1 while the mouse is near the top of a full-screen window.
int IsCursorNearTop();
int GetDesktopScreenInfo(int* width, int* height, int* colorBits);
// The client area in screen coordinates as stored at the last move.
int GetClientScreenRect(plat::RECT* rect);

// The window has no menu and no tool bar: these answer as for absent ones.
int IsMenuVisible();
int SetMenuShown(int flag);
int CollectMenuItems();
int ReadMenuItemInfo(int itemId, char* text, int textSize);
int GetMenuItemTextById(int itemId, char* text, int textSize);
int FindToolBarButtonIndex(int buttonId);
int QueryToolBarHeight();
int RemoveAllToolBarButtons();
