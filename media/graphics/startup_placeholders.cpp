// Simplest valid answers of the graphics entry points that the library's lifecycle
// calls, until the graphics modules replace them: no device exists, the software path is
// in use, and every start and end succeeds. The end deletes what the graph, shader and
// mask tables hold.
#include "media/graphics/graphics_system.h"

#include <vector>

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/mask_screen.h"
#include "media/graphics/shader_handles.h"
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
int g_screenRefresh = 0;
}  // namespace

int InitGraphicsSystem() {
  if (g_graphicsStarted) return 0;
  g_graphicsStarted = 1;
  ResetGraphCreateSettings();
  ResetMaskScreenState();
  return 0;
}

int EndGraphics() {
  if (!g_graphicsStarted) return 0;
  DeleteAllGraphs();
  DeleteAllShaderHandles();
  EndMaskScreen();
  DeleteAllMasks();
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

int RestoreDesktopDisplayMode() {
  if (GetMainWindowHandle() != nullptr) plat::ChangeDisplayMode(GetMainWindowHandle(), nullptr);
  return 0;
}

int ChangeScreenMode(int width, int height, int depth, int windowSwitch, int refresh) {
  int w = width == -1 ? g_drawState.ScreenWidth : width;
  int h = height == -1 ? g_drawState.ScreenHeight : height;
  const int d = depth == -1 ? g_drawState.ScreenColorDepth : depth;
  const int r = refresh == -1 ? g_screenRefresh : refresh;
  if (!QueryWindowMode()) {
    g_pixelDoubling = (w == 320 && h == 240) ? 1 : 0;
    if (g_pixelDoubling) {
      w = 640;
      h = 480;
    }
  } else {
    if (windowSwitch == 1 && g_pixelDoubling && w == 640 && h == 480) {
      w = 320;
      h = 240;
    }
    g_pixelDoubling = 0;
  }
  if (w == g_drawState.ScreenWidth && h == g_drawState.ScreenHeight && d == g_drawState.ScreenColorDepth &&
      r == g_screenRefresh && windowSwitch == 0) {
    return 0;
  }
  WriteLog("画面モード変更処理を開始します\n");
  LogIndentIncrease();
  if (!g_graphicsStarted && !g_libInitInProgress) {
    LogIndentDecrease();
    return 0;
  }
  const int target = g_drawTarget;
  if (g_graphicsStarted) EndGraphics();
  g_drawState.ScreenWidth = w;
  g_drawState.ScreenHeight = h;
  g_drawState.ScreenColorDepth = d;
  g_screenRefresh = r;
  InitGraphicsSystem();
  // The display follows the mode: full screen shows the screen size as a display mode,
  // window mode the desktop's own.
  if (GetMainWindowHandle() != nullptr) {
    if (!QueryWindowMode()) {
      plat::DisplayMode desktop{};
      plat::GetDesktopMode(desktop);
      int width = 640, height = 480;
      QueryScreenSizeDefaulted(&width, &height);
      const plat::DisplayMode mode{width, height, desktop.bitsPerPixel, r};
      plat::ChangeDisplayMode(GetMainWindowHandle(), &mode);
    } else {
      plat::ChangeDisplayMode(GetMainWindowHandle(), nullptr);
    }
  }
  if (QueryWindowMode()) SetWindowStyleForMode();
  LogIndentDecrease();
  WriteLog("画面モード変更処理は正常に終了しました\n");
  ProcessMessagesOnce();
  SetDrawTarget(target);
  return 0;
}

int RefreshDialogBoxMode(int) { return 0; }

int SetDrawClipRect(int x1, int y1, int x2, int y2) {
  int width = 640, height = 480;
  QueryScreenSizeDefaulted(&width, &height);
  QzRect area{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
  const QzRect whole{0, 0, width, height};
  ClipRect(&area, &whole);
  g_drawState.ClipRect = area;
  return 0;
}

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

int IsScreenTextLogShown() { return 0; }

int InitMeshModule() {
  g_meshesReady = 1;
  return 0;
}

int DeleteAllMeshes() {
  g_meshesReady = 0;
  return 0;
}
