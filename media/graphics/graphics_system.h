// Graphics entry points that the library's start, end, window procedure and pump call.
// Until the graphics work lands, startup_placeholders.cpp gives each its simplest valid
// answer: graphics start succeeds on no device and draws nothing, screens and display
// modes come from the platform, and no picture, mesh or font exists.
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

// Screen settings read by the library start.
int QueryScreenSizeDefaulted(int* width, int* height);
int QueryScreenState(int* width, int* height, int* depth);
// The wanted screen size and the pixel-doubling flag that the start may change.
int SetWantedScreenSize(int width, int height);
int SetPixelDoublingFlag(int flag);
int GetPixelDoublingFlag();
int SelectRenderingPath(int flag);
int IsDeviceRenderingAllowed();
// 1 while the device path runs, 0 on the software path.
int GetRenderingPathInUse();
void* GetDirectDrawObject();

// Display modes: entries of four ints {width, height, bits per pixel, refresh rate}.
int CountDisplayModes();
int* GetDisplayModeEntry(int index, int entry[4]);
// Puts the desktop's own display mode back (a full-screen window losing the focus).
int RestoreDesktopDisplayMode();
// Changes the screen mode; -1 keeps a value. A window switch (windowSwitch 1) always
// starts graphics afresh and the display follows the window mode.
int ChangeScreenMode(int width, int height, int depth, int windowSwitch, int refresh);
// Device path only: the dialog-box mode of a full-screen device.
int RefreshDialogBoxMode(int flag);

// Mask screen and draw area.
int IsMaskScreenRequested();
// -1 while no mask screen exists.
int SetMaskScreenEnabled(int flag);
// The draw area, normalised and cut to the draw target.
int SetDrawClipRect(int x1, int y1, int x2, int y2);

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
