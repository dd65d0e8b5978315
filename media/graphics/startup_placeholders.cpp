// Simplest valid answers of the graphics entry points whose own modules have not landed:
// the device's scene (no device exists), the fonts (none exists) and the on-screen text
// log (never shown).
#include "media/core/library_state.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_system.h"
#include "media/raster/soft_draw.h"

namespace {
int g_textLogReady = 0;
}  // namespace

// --- the device's scene ---

int EndDeviceScene() { return 0; }

int PresentDeviceTest() { return 0; }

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
