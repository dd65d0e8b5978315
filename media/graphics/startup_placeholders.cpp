// Simplest valid answers of the graphics entry points whose own modules have not landed:
// the draw target and present (the software draw target is the screen image for every
// special screen; nothing reaches the window).
#include "media/core/library_state.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/raster/soft_draw.h"

namespace {
int g_vblankWait = 1;
}  // namespace

// --- draw target and present ---

int SetDrawTarget(int target) {
  if (!IsGraphicsInitialised()) return -1;
  if (target != -2 && target != -3 && target != -4 && target != -5) return -1;
  g_drawState.DrawTarget = target;
  if (GetRenderingPathInUse() == 0) g_drawState.SoftDrawTargetImage = &g_screenRasterImg;
  return 0;
}

int GetDrawTarget() { return g_drawState.DrawTarget; }

int ClearDrawTarget(const QzRect*) { return 0; }

int PresentScreen(const QzRect*) {
  if (!g_libInitialised || g_libEnding) return -1;
  return 0;
}

int SetVBlankWaitOnPresent(int flag) {
  g_vblankWait = flag != 0 ? 1 : 0;
  return 0;
}

int GetVBlankWaitOnPresent() { return g_vblankWait; }

int EndDeviceScene() { return 0; }

int PresentDeviceTest() { return 0; }

int ShowInactiveWindowPicture() { return -1; }
