// Window mode and window settings: the mode switch, styles and sizing of each mode,
// the mouse position in screen-image pixels, the cursor's visibility, and the small
// setters and queries around the main window.
#pragma once

#include "media/platform/window.h"

int SelectWindowMode(int windowMode);
int SetWindowModeFlag(int windowMode);
// 1 window mode, 0 full screen.
int QueryWindowMode();
int SetMainWindowTitle(const char* text);
int SetWindowIcon(int id);
// The icon id stored by SetWindowIcon (0: the default application icon).
int GetWindowIconId();
// Scale x; both outputs may be null.
double GetWindowScale(double* x, double* y);
int SetWindowStyleForMode();
int FitWindowToClientSize();
int OnWindowMoved(plat::LPARAM lParam);
int ForceForegroundWindow(plat::HWND window, int topmost);
int GetMousePosition(int* x, int* y);
int ApplyCursorVisibility(int state);
int UpdateFullScreenMenu();
int GetDesktopScreenInfo(int* width, int* height, int* colorBits);
