// Graphics entry points that the library's start, end, window procedure and pump call:
// the start and end of the graphics system, the restore after a device loss, the screen-
// mode change (graphics_lifecycle.cpp, graphics_restore.cpp), the font steps they take
// (font_handles.h), the draw target and present (draw_target.h), and the text-log steps
// (text_draw.h).
#pragma once

#include "media/core/math3d.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/draw_target.h"
#include "media/graphics/font_handles.h"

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

// --- the device's scene (the draw target and present: draw_target.h) ---

int EndDeviceScene();
// Presents the device's back buffer once with no rectangles; nonzero when the device
// refused (it was lost).
int PresentDeviceTest();

// --- fonts: InitFontModule, EndFontModule, RecreateAllFonts and the default font's
// queries are font_handles.h's ---

// --- on-screen text log and meshes ---

int InitScreenTextLog();
// 1 while the on-screen text log is shown.
int IsScreenTextLogShown();
// Releases the text log's font when it has one, and notes it as released.
int ReleaseScreenTextLogFont();
// The mesh module's start and end (meshes.h).
int InitMeshModule();
int DeleteAllMeshes();
