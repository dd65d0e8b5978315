// Simplest valid answers of the graphics entry points that the library's lifecycle
// calls, until the graphics modules replace them: no device and no pictures exist, the
// software path is in use, and every start and end succeeds.
#include "media/graphics/graphics_system.h"

#include <vector>

#include "media/core/library_state.h"
#include "media/graphics/draw_state.h"
#include "media/platform/window.h"

namespace {
int g_graphicsStarted = 0;
GraphicsRestoreCallback g_restoreCallback = nullptr;
int g_pixelDoubling = 0;
int g_doubledSetting = 0;
int g_deviceAllowed = 1;
int g_drawTarget = -2;
int g_vblankWait = 1;
int g_textLogReady = 0;
int g_meshesReady = 0;
}  // namespace

int InitGraphicsSystem() {
  g_graphicsStarted = 1;
  return 0;
}

int EndGraphics() {
  g_graphicsStarted = 0;
  return 0;
}

int SetGraphicsRestoreCallback(GraphicsRestoreCallback callback) {
  g_restoreCallback = callback != nullptr ? callback : &RestoreGraphicsFromFiles;
  return 0;
}

int HasGraphicsRestoreCallback() { return g_restoreCallback != nullptr ? 1 : 0; }

void RestoreGraphicsFromFiles() {}

int RestoreGraphicsDevice() { return 0; }

int IsGraphicsInitialised() { return g_graphicsStarted; }

int SetDoubled320x240Mode(int flag) {
  g_doubledSetting = flag;
  return 0;
}

int QueryScreenSizeDefaulted(int* width, int* height) {
  if (width != nullptr) *width = g_drawState.ScreenWidth != 0 ? g_drawState.ScreenWidth : 640;
  if (height != nullptr) *height = g_drawState.ScreenHeight != 0 ? g_drawState.ScreenHeight : 480;
  return 0;
}

int QueryScreenState(int* width, int* height, int* depth) {
  const bool reduced = g_pixelDoubling || g_doubledSetting ||
                       (g_drawState.ScreenWidth == 320 && g_drawState.ScreenHeight == 240);
  if (width != nullptr) *width = reduced ? 320 : g_drawState.ScreenWidth;
  if (height != nullptr) *height = reduced ? 240 : g_drawState.ScreenHeight;
  if (depth != nullptr) *depth = g_drawState.ScreenColorDepth;
  return 0;
}

int SetWantedScreenSize(int width, int height) {
  g_drawState.ScreenWidth = width;
  g_drawState.ScreenHeight = height;
  return 0;
}

int SetPixelDoublingFlag(int flag) {
  g_pixelDoubling = flag;
  return 0;
}

int GetPixelDoublingFlag() { return g_pixelDoubling; }

int SelectRenderingPath(int flag) {
  if (g_libInitialised) return -1;
  g_deviceAllowed = flag != 0 ? 1 : 0;
  return 0;
}

int IsDeviceRenderingAllowed() { return g_deviceAllowed; }

int GetRenderingPathInUse() { return 0; }

void* GetDirectDrawObject() { return nullptr; }

int CountDisplayModes() {
  std::vector<plat::DisplayMode> modes;
  plat::GetDisplayModes(modes);
  return static_cast<int>(modes.size());
}

int* GetDisplayModeEntry(int index, int entry[4]) {
  std::vector<plat::DisplayMode> modes;
  plat::GetDisplayModes(modes);
  if (index < 0 || index >= static_cast<int>(modes.size())) {
    entry[0] = entry[1] = entry[2] = entry[3] = -1;
    return entry;
  }
  entry[0] = modes[index].width;
  entry[1] = modes[index].height;
  entry[2] = modes[index].bitsPerPixel;
  entry[3] = modes[index].refreshRate;
  return entry;
}

int RestoreDesktopDisplayMode() { return 0; }

int SetDrawTarget(int target) {
  if (!g_graphicsStarted) return -1;
  if (target != -2 && target != -3 && target != -4 && target != -5) return -1;
  g_drawTarget = target;
  return 0;
}

int GetDrawTarget() { return g_drawTarget; }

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

int InitScreenTextLog() {
  g_textLogReady = 1;
  return 0;
}

int ReleaseScreenTextLogFont() { return 0; }

int InitMeshModule() {
  g_meshesReady = 1;
  return 0;
}

int DeleteAllMeshes() {
  g_meshesReady = 0;
  return 0;
}
