// Graphics entry points that the library's start, end, window procedure and pump call:
// the start and end of the graphics system, the restore after a device loss, the screen-
// mode change (graphics_lifecycle.cpp, graphics_restore.cpp), and the draw target,
// present, font and text-log steps that startup_placeholders.cpp answers in their
// simplest valid form until their own modules land.
#pragma once

#include "media/core/math3d.h"
#include "media/graphics/draw_state.h"

using GraphicsRestoreCallback = void (*)();

// --- start, end and restore ---

// Starts graphics: the device (or the software path), the screen image, the draw state's
// defaults, the default light, the blend tables and the fonts. 0 (also when already
// started) or -1, with nothing left started.
int InitGraphicsSystem();
// Deletes every graph, shader, mask and light and takes the device down; 0.
int EndGraphics();
// Null puts the default (RestoreGraphicsFromFiles) back; 0.
int SetGraphicsRestoreCallback(GraphicsRestoreCallback callback);
int HasGraphicsRestoreCallback();
// The default restore callback: every graph that remembers a file is loaded from it
// again; each file once for a run of graphs cut from it.
void RestoreGraphicsFromFiles();
// Rebuilds the device on the path the library started on and puts everything on it back.
// A rebuild that fails ends the program through the fatal path. 0.
int RestoreGraphicsDevice();
int IsGraphicsInitialised();
int SetDoubled320x240Mode(int flag);
// Zero-fills the settings that graphics start resets (the draw state, the 3-D state, the
// graph-creation and mask settings) and gives them their defaults; the screen mode, the
// present settings, the restore callback and the lighting block survive. 0.
int ResetDrawStateDefaults();

// The screen queries, the rendering-path choice and the display-mode list are the draw
// state's (draw_state.h).

// Puts the desktop's own display mode back (a full-screen window losing the focus).
int RestoreDesktopDisplayMode();
// Changes the screen mode; -1 keeps a value. A window switch (windowSwitch 1) always
// starts graphics afresh. A mode that cannot be started falls back to the old one, then
// to 640 x 480 x 16; when that fails too the program ends through the fatal path.
int ChangeScreenMode(int width, int height, int depth, int windowSwitch, int refresh);

// --- mask screen ---

int IsMaskScreenRequested();
// -1 while no mask screen exists.
int SetMaskScreenEnabled(int flag);

// --- draw target and present ---

int SetDrawTarget(int target);
int GetDrawTarget();
// Clears the draw target (null: all of it) to the background colour; 0.
int ClearDrawTarget(const QzRect* rect);
int PresentScreen(const QzRect* rect);
int SetVBlankWaitOnPresent(int flag);
int GetVBlankWaitOnPresent();
int EndDeviceScene();
// Presents the device's back buffer once with no rectangles; nonzero when the device
// refused (it was lost).
int PresentDeviceTest();
int ShowInactiveWindowPicture();

// --- fonts ---

int InitFontModule();
int EndFontModule();
// Makes every font again in its own slot after a device rebuild; handles stay valid.
int RecreateAllFonts();
int QueryDefaultFontHandle();
// 1 for a live font handle, else 0.
int IsFontHandleValid(int handle);
// The face (a buffer of 256 bytes), size and thickness of a font; any out pointer may be
// null. 0, or -1 for a handle that is not live.
int GetFontFaceAndSize(char* face, int* size, int* thickness, int handle);
// -1 keeps the default for size (16) or thickness (6); the face is not used. 0.
int SetDefaultFontSizeThickness(const char* face, int size, int thickness);

// --- on-screen text log and meshes ---

int InitScreenTextLog();
// 1 while the on-screen text log is shown.
int IsScreenTextLogShown();
// Releases the text log's font when it has one, and notes it as released.
int ReleaseScreenTextLogFont();
// The mesh module's start and end (meshes.h).
int InitMeshModule();
int DeleteAllMeshes();
