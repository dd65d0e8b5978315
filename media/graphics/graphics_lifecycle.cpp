// The graphics system's start and end, the reset of the draw settings to their defaults,
// and the change of the screen mode, which ends graphics and starts it again.
#include "media/core/library_state.h"
#include "media/core/lifecycle.h"
#include "media/core/log.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/camera3d.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/light_handles.h"
#include "media/graphics/mask_screen.h"
#include "media/graphics/shader_handles.h"
#include "media/platform/window.h"
#include "media/raster/blend_tables.h"
#include "media/raster/soft_draw.h"

namespace {

int g_graphicsStarted = 0;

// The screen mode as ChangeScreenMode stores it, and the doubling that goes with it.
struct ScreenMode {
  int Width, Height, Depth, Refresh;
  int PixelDoubling, Doubled320x240;
};

ScreenMode CurrentMode() {
  const ScreenSettings& s = g_screenSettings;
  return ScreenMode{s.Width, s.Height, s.ColorDepth, s.RefreshRate, s.PixelDoubling, s.Doubled320x240};
}

void StoreMode(const ScreenMode& mode) {
  ScreenSettings& s = g_screenSettings;
  s.Width = mode.Width;
  s.Height = mode.Height;
  s.ColorDepth = mode.Depth;
  s.RefreshRate = mode.Refresh;
  s.PixelDoubling = mode.PixelDoubling;
  s.Doubled320x240 = mode.Doubled320x240;
}

int StartWithMode(const ScreenMode& mode) {
  StoreMode(mode);
  return InitGraphicsSystem();
}

// The default font's settings, carried across a restart of graphics.
struct RememberedFont {
  bool Valid = false;
  char Face[256] = {};
  int Size = -1;
  int Thickness = -1;
};

}  // namespace

int IsGraphicsInitialised() { return g_graphicsStarted; }

int SetDoubled320x240Mode(int flag) {
  g_screenSettings.Doubled320x240 = flag;
  return 0;
}

int InitGraphicsSystem() {
  // 1.
  if (g_graphicsStarted) return 0;
  // 2. The graph table is empty here: the end of graphics deleted every graph.
  // 3.
  ScreenSettings& s = g_screenSettings;
  if (s.Width == 0) s.Width = 640;
  if (s.Height == 0) s.Height = 480;
  if (s.ColorDepth == 0) s.ColorDepth = 16;
  if (!QueryWindowMode() && s.Width == 320 && s.Height == 240) {
    s.Width = 640;
    s.Height = 480;
    s.PixelDoubling = 1;
  }
  // 4. A start that failed half-way gives back what it took before it is ended.
  if (StartGraphicsDevice() == -1) {
    ShutdownDevice();
    EndGraphics();
    return -1;
  }
  // 5.
  g_graphicsStarted = 1;
  // 6.
  if (GetRenderingPathInUse() == 1) {
    InitDeviceDrawState();
  } else {
    CreatePrimaryRasterImage();
  }
  // 7.
  ResetDrawStateDefaults();
  BuildBlendTables();
  InitFontModule();
  return 0;
}

int EndGraphics() {
  EndFontModule();
  if (!g_graphicsStarted) return 0;
  DeleteAllGraphs();
  DeleteAllShaderHandles();
  EndMaskScreen();
  DeleteAllMasks();
  RemoveAllLightsButDefault();
  RemoveLightHandle(g_lighting.DefaultLight);
  g_lighting.DefaultLight = -1;
  ShutdownDevice();
  ReleasePrimaryRasterImages();
  CloseShaderPack();
  g_graphicsStarted = 0;
  return 0;
}

int ResetDrawStateDefaults() {
  // 1. The settings block. What survives lives outside it: the screen mode and present
  // settings, the restore callback, the lighting block.
  g_drawState = DrawState{};
  g_camera = CameraState{};
  ResetGraphCreateSettings();  // new-graph alpha test 1, bit depth 0
  ResetMaskScreenState();      // mask requested 1, mask on 0

  // 2.
  DrawState& d = g_drawState;
  d.BlendImage = -1;
  for (int sampler = 0; sampler < 8; ++sampler) {
    d.AddressU[sampler] = 3;
    d.AddressV[sampler] = 3;
  }
  d.Z2D = DrawZSettings{0, 0, 4, 0};
  d.Z3D = DrawZSettings{0, 0, 4, 0};
  d.CullMode = 0;
  d.FilterMode = 0;
  d.MaxAnisotropy = 1;
  d.BlendMode = 0;
  g_lighting.LightsChanged = 1;
  SetBrightRgb(255, 255, 255);
  SelectFogMode(3);
  SetFogColorRgb(255, 255, 255);
  SetFogDistanceRange(0.0f, 1500.0f);

  // 3.
  d.DrawTarget = -2;
  SetDrawTarget(-4);
  int width = 0, height = 0;
  QueryDrawTargetSize(d.DrawTarget, &width, &height);
  SetDrawClipRect(0, 0, width, height);

  // 4.
  g_lighting.DefaultLight = CreateDirectionalLight(1.0f, -1.0f, 1.0f);

  // 5.
  CameraState& c = g_camera;
  c.Near = 10.0f;
  c.Far = 10000.0f;
  c.ProjectionMode = 0;
  c.AspectFactor = 1.0f;
  c.FieldOfView = 1.0471976f;
  MatrixIdentity(&c.CustomProjection);
  c.ViewportScale = 1.0f;
  DeviceMaterial& m = g_lighting.Material;
  m.Diffuse = DeviceColorValue{0.8f, 0.8f, 0.8f, 1.0f};
  m.Ambient = DeviceColorValue{0.0f, 0.0f, 0.0f, 0.0f};
  m.Specular = DeviceColorValue{0.8f, 0.8f, 0.8f, 0.0f};
  m.Emissive = DeviceColorValue{0.0f, 0.0f, 0.0f, 0.0f};
  m.Power = 20.0f;
  g_lighting.MaterialChanged = 1;
  return 0;
}

int RestoreDesktopDisplayMode() {
  if (GetMainWindowHandle() != nullptr) plat::ChangeDisplayMode(GetMainWindowHandle(), nullptr);
  return 0;
}

int ChangeScreenMode(int width, int height, int depth, int windowSwitch, int refresh) {
  ScreenSettings& s = g_screenSettings;
  const ScreenMode old = CurrentMode();
  // 1.
  ScreenMode wanted{width == -1 ? s.Width : width, height == -1 ? s.Height : height,
                    depth == -1 ? s.ColorDepth : depth, refresh == -1 ? s.RefreshRate : refresh,
                    s.PixelDoubling, s.Doubled320x240};
  if (!QueryWindowMode()) {
    const bool small = wanted.Width == 320 && wanted.Height == 240;
    if (small) {
      wanted.Width = 640;
      wanted.Height = 480;
    }
    s.PixelDoubling = wanted.PixelDoubling = small ? 1 : 0;
  } else {
    if (windowSwitch == 1 && s.PixelDoubling && wanted.Width == 640 && wanted.Height == 480) {
      wanted.Width = 320;
      wanted.Height = 240;
    }
    s.PixelDoubling = wanted.PixelDoubling = 0;
  }
  // 2.
  if (wanted.Width == s.Width && wanted.Height == s.Height && wanted.Depth == s.ColorDepth &&
      wanted.Refresh == s.RefreshRate && windowSwitch == 0) {
    return 0;
  }
  // 3.
  WriteLog("画面モード変更処理を開始します\n");
  LogIndentIncrease();
  // 4.
  RememberedFont font;
  if (g_graphicsStarted && IsFontHandleValid(QueryDefaultFontHandle()) == 1) {
    font.Valid = GetFontFaceAndSize(font.Face, &font.Size, &font.Thickness, QueryDefaultFontHandle()) == 0;
  }
  // 5. Before the library's start the values are not kept: the start stores its own.
  if (!g_graphicsStarted && !g_libInitInProgress) {
    LogIndentDecrease();
    return 0;
  }
  // 6.
  const int target = GetDrawTarget();
  if (g_graphicsStarted) EndGraphics();
  if (StartWithMode(wanted) != 0) {
    bool started = false;
    if (wanted.Width == 320 && wanted.Height == 240) {
      ScreenMode doubled = wanted;
      doubled.Width = 640;
      doubled.Height = 480;
      doubled.Doubled320x240 = 1;
      started = StartWithMode(doubled) == 0;
    }
    // The old mode comes back with its own doubling, or the screen would be reported at
    // the size the failed attempt asked for.
    if (!started) started = StartWithMode(old) == 0;
    if (!started) started = StartWithMode(ScreenMode{640, 480, 16, 0, old.PixelDoubling, old.Doubled320x240}) == 0;
    if (!started) TerminateAndExit("予期せぬ画面モード変更不能現象が起きました2");
  }
  // 7.
  if (QueryWindowMode()) SetWindowStyleForMode();
  if (font.Valid) SetDefaultFontSizeThickness(font.Face, font.Size, font.Thickness);
  LogIndentDecrease();
  WriteLog("画面モード変更処理は正常に終了しました\n");
  ProcessMessagesOnce();
  SetDrawTarget(target);
  return 0;
}
