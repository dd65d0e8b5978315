// The mask screen: the mask state that every draw call consults, the mask handle table,
// and the hooks that graphics start and end, a device rebuild and a draw-target change
// call. Nothing in the system makes a mask screen or a mask handle, so the mask is never
// on: the draw calls' brackets do nothing, and the table stays empty.
#pragma once

#include <cstdint>

#include "media/core/math3d.h"
#include "media/raster/raster_image.h"

constexpr int kMaxMaskHandles = 512;
constexpr int32_t kMaskHandleType = 0x28000000;

struct MaskScreenState {
  uint8_t* Memory;        // the mask screen, or null while none exists
  int32_t Pitch;          // the screen width rounded up to a multiple of 4
  int32_t Setting;        // the setting the mask screen was made with; 0 none
  int32_t Requested;      // the caller's wish to draw through the mask; 1 after graphics start
  int32_t On;             // requested and a mask screen exists: what the draw calls read
  RASTERIMG RasterView;   // software path
  int32_t RasterViewMade;
  void* DeviceObjects[3];  // device path: colour texture, alpha texture, render-target surface
};

struct MaskRecord {
  uint32_t Check;
  void* Data;             // tracked block, owned by the record
  int32_t InUse;
};

extern MaskScreenState g_maskScreen;

// Graphics start: requested 1, mask off.
void ResetMaskScreenState();
// -1 while no mask screen exists (the requested flag then stays as it is).
int SetMaskScreenEnabled(int flag);
int IsMaskScreenRequested();
// The brackets around a draw while the mask is on; they do nothing for a rectangle that
// the clip rectangle leaves empty. 0.
int MaskDrawPrepare(const QzRect* rect);
int MaskDrawApply(const QzRect* rect);
// 0 for setting 0; no other setting can be built (-1).
int BuildMaskScreen(int setting);
int ReleaseMaskScreen();
int RestoreMaskScreen();
int EndMaskScreen();
// 0, or -1 for a handle that names no mask.
int DeleteMask(int handle);
int DeleteAllMasks();
