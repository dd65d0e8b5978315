// Simplest valid answers of the graphics entry points whose own modules have not landed:
// the device's scene (no device exists) and the on-screen text log (never shown).
#include "media/graphics/graphics_system.h"

namespace {
int g_textLogReady = 0;
}  // namespace

// --- the device's scene ---

int PresentDeviceTest() { return 0; }

// --- on-screen text log ---

int InitScreenTextLog() {
  g_textLogReady = 1;
  return 0;
}

int ReleaseScreenTextLogFont() { return 0; }

int IsScreenTextLogShown() { return 0; }
