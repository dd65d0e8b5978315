/*
 * Holds the mask-screen state and the mask handle table, and applies the effects of graphics
 * start, end and device rebuild to them. BuildMaskScreen builds nothing for setting 0 and refuses
 * every other setting, and no function here allocates Memory, so SetMaskScreenEnabled answers -1
 * and On stays 0. Mask handles are decoded like the other handle tables: the type in the top bits,
 * an 11-bit check number, and the slot in the low 16 bits.
 */
#include "media/graphics/mask_screen.h"

#include "media/core/memory.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/raster/soft_draw.h"

MaskScreenState g_maskScreen = {};

namespace {

MaskRecord g_masks[kMaxMaskHandles];

// The rectangle inside the clip rectangle; false when nothing of it is left.
bool ClipToDrawArea(const QzRect* rect) {
  if (rect == nullptr) return false;
  QzRect area = *rect;
  ClipRect(&area, &g_drawState.ClipRect);
  return area.right > area.left && area.bottom > area.top;
}

}  // namespace

void ResetMaskScreenState() {
  g_maskScreen.Requested = 1;
  g_maskScreen.On = 0;
}

int SetMaskScreenEnabled(int flag) {
  if (g_maskScreen.Memory == nullptr) return -1;
  g_maskScreen.Requested = flag;
  // On needs both the caller's request and a mask screen built with a non-zero setting.
  g_maskScreen.On = flag != 0 && g_maskScreen.Setting != 0 ? 1 : 0;
  // The software draw target follows: the mask while it is on, else the target graph or
  // the screen.
  if (GetRenderingPathInUse() == 0) {
    GraphRecord* target = LookupGraphRecord(GetDrawTarget());
    g_drawState.SoftDrawTargetImage = g_maskScreen.On ? &g_maskScreen.RasterView
                                      : target != nullptr ? &target->RasterView
                                                          : &g_screenRasterImg;
  }
  return 0;
}

int IsMaskScreenRequested() { return g_maskScreen.Requested; }

int MaskDrawPrepare(const QzRect* rect) {
  ClipToDrawArea(rect);
  return 0;
}

int MaskDrawApply(const QzRect* rect) {
  ClipToDrawArea(rect);
  return 0;
}

int BuildMaskScreen(int setting) { return setting == 0 ? 0 : -1; }

int ReleaseMaskScreen() {
  // Each pointer and flag is reset here, so a second call finds nothing to release.
  if (g_maskScreen.Memory != nullptr) QZ_FREE(g_maskScreen.Memory);
  g_maskScreen.Memory = nullptr;
  if (g_maskScreen.RasterViewMade) ReleaseRasterImgView(&g_maskScreen.RasterView);
  g_maskScreen.RasterViewMade = 0;
  // No device object of the mask is ever made.
  for (void*& object : g_maskScreen.DeviceObjects) object = nullptr;
  return 0;
}

int RestoreMaskScreen() {
  BuildMaskScreen(g_maskScreen.Setting);
  // The mask is switched back on only when the caller had asked for it before the rebuild.
  if (g_maskScreen.Requested) SetMaskScreenEnabled(1);
  return 0;
}

int EndMaskScreen() {
  // Switching the mask off has to come before the release, because SetMaskScreenEnabled does
  // nothing once Memory is null.
  if (g_maskScreen.Requested) SetMaskScreenEnabled(0);
  ReleaseMaskScreen();
  g_maskScreen.Setting = 0;
  g_maskScreen.On = 0;
  return 0;
}

int DeleteMask(int handle) {
  if (handle < 0 || (handle & 0x78000000) != kMaskHandleType) return -1;
  const int slot = handle & 0xFFFF;
  if (slot >= kMaxMaskHandles) return -1;
  MaskRecord& record = g_masks[slot];
  if (!record.InUse || ((static_cast<uint32_t>(handle) >> 16) & 0x7FF) != record.Check) return -1;
  if (record.Data != nullptr) QZ_FREE(record.Data);
  record = MaskRecord{};
  return 0;
}

int DeleteAllMasks() {
  for (int slot = 0; slot < kMaxMaskHandles; ++slot) {
    const MaskRecord& record = g_masks[slot];
    // The handle is rebuilt from the record's check number and slot; check 3 in slot 7 gives
    // 0x28030007, which passes every test in DeleteMask.
    if (record.InUse) DeleteMask(kMaskHandleType | static_cast<int>((record.Check & 0x7FF) << 16) | slot);
  }
  return 0;
}
