// Simplest valid answers of the graphics entry points whose own modules have not landed:
// the draw target and present (the software draw target is the screen image for every
// special screen; nothing reaches the window), the fonts (none exists) and the on-screen
// text log (never shown).
#include "media/core/library_state.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/raster/soft_draw.h"

namespace {
int g_vblankWait = 1;
int g_textLogReady = 0;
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

int PresentDeviceTest() { return 0; }

int ShowInactiveWindowPicture() { return -1; }

// --- fonts ---

int InitFontModule() { return 0; }

int EndFontModule() { return 0; }

int RecreateAllFonts() { return 0; }

int QueryDefaultFontHandle() { return 0; }

int IsFontHandleValid(int) { return 0; }

int GetFontFaceAndSize(char*, int*, int*, int) { return -1; }

int SetDefaultFontSizeThickness(const char*, int, int) { return 0; }

// --- on-screen text log ---

int InitScreenTextLog() {
  g_textLogReady = 1;
  return 0;
}

int ReleaseScreenTextLogFont() { return 0; }

int IsScreenTextLogShown() { return 0; }
