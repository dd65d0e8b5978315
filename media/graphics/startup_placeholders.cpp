// Simplest valid answers of the graphics entry points whose own modules have not landed:
// the device's scene (no device exists).
#include "media/graphics/graphics_system.h"

// --- the device's scene ---

int EndDeviceScene() { return 0; }

int PresentDeviceTest() { return 0; }
