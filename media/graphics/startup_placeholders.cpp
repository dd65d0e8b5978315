// Simplest valid answers of the graphics entry points that the library's lifecycle
// calls, until the graphics modules replace them: no device exists, the software path is
// in use, and every start and end succeeds. The end deletes what the graph, shader and
// mask tables hold.
#include "media/graphics/graphics_system.h"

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
int g_vblankWait = 1;
int g_textLogReady = 0;
int g_meshesReady = 0;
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
  FreeDisplayModeList();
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
  g_screenSettings.Doubled320x240 = flag;
  return 0;
}

int RestoreDesktopDisplayMode() {
  if (GetMainWindowHandle() != nullptr) plat::ChangeDisplayMode(GetMainWindowHandle(), nullptr);
  return 0;
}

int ChangeScreenMode(int width, int height, int depth, int windowSwitch, int refresh) {
  int w = width == -1 ? g_screenSettings.Width : width;
  int h = height == -1 ? g_screenSettings.Height : height;
  const int d = depth == -1 ? g_screenSettings.ColorDepth : depth;
  const int r = refresh == -1 ? g_screenSettings.RefreshRate : refresh;
  if (!QueryWindowMode()) {
    g_screenSettings.PixelDoubling = (w == 320 && h == 240) ? 1 : 0;
    if (g_screenSettings.PixelDoubling) {
      w = 640;
      h = 480;
    }
  } else {
    if (windowSwitch == 1 && g_screenSettings.PixelDoubling && w == 640 && h == 480) {
      w = 320;
      h = 240;
    }
    g_screenSettings.PixelDoubling = 0;
  }
  if (w == g_screenSettings.Width && h == g_screenSettings.Height && d == g_screenSettings.ColorDepth &&
      r == g_screenSettings.RefreshRate && windowSwitch == 0) {
    return 0;
  }
  WriteLog("画面モード変更処理を開始します\n");
  LogIndentIncrease();
  if (!g_graphicsStarted && !g_libInitInProgress) {
    LogIndentDecrease();
    return 0;
  }
  const int target = g_drawState.DrawTarget;
  if (g_graphicsStarted) EndGraphics();
  g_screenSettings.Width = w;
  g_screenSettings.Height = h;
  g_screenSettings.ColorDepth = d;
  g_screenSettings.RefreshRate = r;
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

int SetDrawTarget(int target) {
  if (!g_graphicsStarted) return -1;
  if (target != -2 && target != -3 && target != -4 && target != -5) return -1;
  g_drawState.DrawTarget = target;
  return 0;
}

int GetDrawTarget() { return g_drawState.DrawTarget; }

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
