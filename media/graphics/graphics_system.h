// Graphics entry points that the library's start, end, window procedure and pump call.
// Until the graphics work lands, startup_placeholders.cpp gives each its simplest valid
// answer: graphics start succeeds on no device and draws nothing, and no mesh or font
// exists.
#pragma once

#include "media/core/math3d.h"
#include "media/graphics/draw_state.h"

using GraphicsRestoreCallback = void (*)();

// Start, end and restore.
int InitGraphicsSystem();
int EndGraphics();
int SetGraphicsRestoreCallback(GraphicsRestoreCallback callback);
int HasGraphicsRestoreCallback();
void RestoreGraphicsFromFiles();
int RestoreGraphicsDevice();
int IsGraphicsInitialised();
int SetDoubled320x240Mode(int flag);

// The screen queries, the rendering-path choice and the display-mode list are the draw
// state's (draw_state.h).

// Puts the desktop's own display mode back (a full-screen window losing the focus).
int RestoreDesktopDisplayMode();
// Changes the screen mode; -1 keeps a value. A window switch (windowSwitch 1) always
// starts graphics afresh and the display follows the window mode.
int ChangeScreenMode(int width, int height, int depth, int windowSwitch, int refresh);

// Mask screen.
int IsMaskScreenRequested();
// -1 while no mask screen exists.
int SetMaskScreenEnabled(int flag);

// Draw target and present.
int SetDrawTarget(int target);
int GetDrawTarget();
int PresentScreen(const QzRect* rect);
int SetVBlankWaitOnPresent(int flag);
int GetVBlankWaitOnPresent();
int EndDeviceScene();
// Presents the device's back buffer once with no rectangles; nonzero when the device
// refused (it was lost).
int PresentDeviceTest();
int ShowInactiveWindowPicture();

// On-screen text log and meshes.
int InitScreenTextLog();
// 1 while the on-screen text log is shown.
int IsScreenTextLogShown();
// Releases the text log's font when it has one, and notes it as released.
int ReleaseScreenTextLogFont();
int InitMeshModule();
int DeleteAllMeshes();
