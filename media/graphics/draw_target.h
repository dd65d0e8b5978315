// The draw target, clear and present: where drawing goes and how a finished frame
// reaches the window. The draw target is one of the special screens (-2 the back screen,
// -3 and -5 like it, -4 the front screen) or a graph made as a render target (on the
// software path every graph is one). Choosing a target resets the 2-D view that goes
// with it; while the front screen is the target, a window timer presents it every 32 ms.
//
// Presenting shows the screen image in the main window through the software present
// (media/platform/screen_present.h), or hands the frame to the device. With the
// vertical-blank wait on, each present first waits for the next blank, so the frame rate
// keeps to the display's refresh with or without the display's own sync.
//
// Main thread only, the timer routine included (the message pump delivers it).
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/platform/window.h"

// The window timer of the front screen's refresh, and its period.
constexpr uintptr_t kFrontScreenTimerId = 0x7FFF;
constexpr uint32_t kFrontScreenTimerPeriodMs = 32;

// 0, or -1 before graphics start, for a graph that is not a render target, and for
// anything that is neither a special screen nor a live graph (the target then stays).
// A target of another size than the last one gets the whole of itself as the clip
// rectangle; one of the same size keeps the clip rectangle.
int SetDrawTarget(int target);
int GetDrawTarget();
// The viewport matrix of the draw target (centred on it, its full size) and its inverse,
// as the last SetDrawTarget made them.
const QzMatrix& GetScreenMatrix();
const QzMatrix& GetScreenMatrixInverse();

// Clears the draw target (the target graph or the screen image, never the mask) to the
// background colour with no blending; a rectangle whose left or top is negative, or
// null, clears the whole target. 0.
int ClearDrawTarget(const QzRect* rect);
// Fills the whole graph with one colour (each component clamped to 0..255; the alpha is
// used on the device path only) under the blend mode. 0, or -1 for a bad handle, or on
// the device path without a device.
int FillGraphColor(int handle, int red, int green, int blue, int alpha);

// Shows the screen in the main window. 0, or -1 when the library is not initialised or
// is ending, when the device refuses, or when the window cannot be reached on the
// software path (logged once for each run of such failures). The rectangle is the
// caller's part of the window; the software path always shows the whole screen.
int PresentScreen(const QzRect* rect);
int PresentWholeScreen();
// Full-screen device path: the draws go to a sub back buffer from now on; then the
// present as above.
int PresentWithSubBackBuffer();
// The front screen's refresh: stops itself when the target is no longer -4.
void FrontScreenRefreshTimer(plat::HWND window, plat::UINT message, uintptr_t id, uint32_t time);
// The repaint of an inactive window: no picture of it is ever kept, so -1.
int ShowInactiveWindowPicture();

// The vertical-blank wait of each present (on after graphics start). Before the library
// starts, the flag also chooses how the device presents (1 on the refresh, 0 at once).
int SetVBlankWaitOnPresent(int flag);
int GetVBlankWaitOnPresent();
// The device's presentation interval as chosen before the library started: 1 or 0.
int GetPresentationIntervalRequest();
