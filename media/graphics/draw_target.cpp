// The draw target, its 2-D view and the front screen's refresh; clearing the target,
// filling a graph; presenting the screen on the software path (the device path goes
// through device_seam.h).
#include "media/graphics/draw_target.h"

#include "media/core/library_state.h"
#include "media/core/log.h"
#include "media/core/utils.h"
#include "media/core/window.h"
#include "media/core/window_settings.h"
#include "media/graphics/camera3d.h"
#include "media/graphics/device_seam.h"
#include "media/graphics/device_startup.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_handles.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/mask_screen.h"
#include "media/graphics/text_draw.h"
#include "media/platform/screen_present.h"
#include "media/raster/primitives.h"
#include "media/raster/soft_draw.h"

namespace {

struct PresentState {
  int WaitOnPresent = 1;             // the vertical-blank wait of each present
  int PresentIntervalOne = 1;        // the device's interval, as chosen before the start
  QzRect PresentRect{};              // where the last whole present put the screen
  bool FailureLogged = false;        // the software present's failure is logged once
  QzMatrix ScreenMatrix{};
  QzMatrix ScreenMatrixInverse{};
};

PresentState g_present;

bool DevicePath() { return GetRenderingPathInUse() == 1; }

bool IsSpecialScreen(int target) { return target >= -5 && target <= -2; }

// The 2-D view of a target of this size: a camera in front of the middle of the target
// looking along +z, at the distance where a 60-degree field of view spans the target's
// height. The look-at camera keeps world y pointing up, so the viewport's flip of y would
// put the point (x, y, 0) on the pixel (x, height - y); its y axis is turned over, so
// that world y runs down the target as its rows do and (x, y, 0) falls on the pixel
// (x, y). Depth keeps its sense: a larger z lies further away.
void SetTwoDimensionalView(int width, int height) {
  QzMatrix identity;
  MatrixIdentity(&identity);
  SetWorldMatrix(&identity);

  const float halfWidth = static_cast<float>(width / 2);
  const float halfHeight = static_cast<float>(height / 2);
  CreateViewportMatrix(&g_present.ScreenMatrix, halfWidth, halfHeight, static_cast<float>(width),
                       static_cast<float>(height));
  MatrixInverse(&g_present.ScreenMatrixInverse, &g_present.ScreenMatrix);
  SetViewportCentre(halfWidth, halfHeight);

  // The distance at which a 60-degree field of view spans the target's height.
  const float d = static_cast<float>(height / 2) / 0.5773502588272095f;
  const QzVector eye{halfWidth, halfHeight, -d};
  const QzVector at{halfWidth, halfHeight, -d + 1.0f};
  const QzVector up{0.0f, 1.0f, 0.0f};
  QzMatrix view;
  CreateLookAtMatrix(&view, &eye, &at, &up);
  for (int row = 0; row < 4; ++row) view.m[row * 4 + 1] = -view.m[row * 4 + 1];
  StoreViewMatrix(&view);
  SetPerspectiveFov(1.0471976f);
  SetProjectionNearFar(d * 0.1f, d + 20000.0f);
}

// The target graph's view, the screen image for the special screens, or null for a
// target graph that was deleted.
RasterImgView* TargetImage() {
  if (IsSpecialScreen(g_drawState.DrawTarget)) return &g_screenRasterImg;
  GraphRecord* graph = LookupGraphRecord(g_drawState.DrawTarget);
  return graph != nullptr ? &graph->RasterView : nullptr;
}

int PresentOnDevice(const QzRect* rect, const QzRect& source, int destWidth, int destHeight, int destTop,
                    bool doubled) {
  DevicePresentRequest request{};
  request.CallerRect = rect;
  request.Source = source;
  request.DestWidth = destWidth;
  request.DestHeight = destHeight;
  request.DestTop = destTop;
  request.Doubled = doubled ? 1 : 0;
  request.WaitForBlank = g_present.WaitOnPresent;
  if (rect != nullptr) {
    // The caller's rectangle of the window, mapped into where the screen was shown.
    const QzRect& w = g_present.PresentRect;
    int screenWidth, screenHeight;
    QueryScreenSizeDefaulted(&screenWidth, &screenHeight);
    auto mapX = [&](int x) { return static_cast<int>(int64_t{x} * (w.right - w.left) / screenWidth + w.left); };
    auto mapY = [&](int y) { return static_cast<int>(int64_t{y} * (w.bottom - w.top) / screenHeight + w.top); };
    request.MappedRect = QzRect{mapX(rect->left), mapY(rect->top), mapX(rect->right), mapY(rect->bottom)};
  } else if (QueryWindowMode()) {
    g_present.PresentRect = source;
  }
  return PresentDeviceScreen(request);
}

// A refused present is logged once, until one gets through again.
int NoteSoftwarePresent(bool shown) {
  if (!shown) {
    if (!g_present.FailureLogged) WriteLog("ウインドウへの画面の転送に失敗しました\n");
    g_present.FailureLogged = true;
    return -1;
  }
  g_present.FailureLogged = false;
  return 0;
}

int PresentInSoftware(const QzRect& source, int destWidth, int destHeight, int destTop) {
  const RasterImgView& screen = g_screenRasterImg;
  if (!IsRasterImgValid(&screen)) return 0;
  if (g_present.WaitOnPresent) WaitVerticalBlank();
  plat::ScreenImage image;
  image.pixels = screen.Pixels;
  image.pitch = screen.Block->Pitch;
  image.width = screen.Width;
  image.height = screen.Height;
  image.format = screen.Block->Kind == 0 ? plat::ScreenPixelFormat::kR5G6B5 : plat::ScreenPixelFormat::kX8R8G8B8;
  const plat::RECT from{source.left, source.top, source.right, source.bottom};
  const plat::RECT to{0, destTop, destWidth, destTop + destHeight};
  return NoteSoftwarePresent(plat::PresentScreenImage(GetMainWindowHandle(), image, from, to));
}

// The on-screen text log over the frame: the whole screen, blend mode 0, white bright,
// and the settings put back afterwards.
void DrawTextLogOverFrame() {
  const QzRect clip = g_drawState.RequestedClipRect;
  const int mode = g_drawState.BlendMode, param = g_drawState.BlendParam;
  const uint32_t bright = g_drawState.BrightColor;
  int width, height;
  QueryScreenSizeDefaulted(&width, &height);
  SetDrawClipRect(0, 0, width, height);
  SelectBlendMode(0, 0);
  SetBrightPacked(0xFFFFFF);
  DrawScreenTextLog();
  SetDrawClipRect(clip.left, clip.top, clip.right, clip.bottom);
  SelectBlendMode(mode, param);
  SetBrightPacked(bright);
}

}  // namespace

// --- draw target ---

int SetDrawTarget(int target) {
  // 1.
  if (!IsGraphicsInitialised()) return -1;
  WaitWhileInactive();
  // 2.
  GraphRecord* graph = LookupGraphRecord(target);
  if (graph != nullptr && (graph->Original == nullptr || !graph->Original->Request.RenderTarget)) return -1;
  // 4. (Refused before the mask is touched: a refusal leaves everything as it was.)
  if (graph == nullptr && !IsSpecialScreen(target)) return -1;
  // 3.
  const int maskWanted = IsMaskScreenRequested();
  SetMaskScreenEnabled(0);
  // 5.
  if (!DevicePath()) {
    g_drawState.SoftDrawTargetImage = graph != nullptr ? &graph->RasterView : &g_screenRasterImg;
  } else if (HasGraphicsDevice()) {
    SelectDeviceDrawTarget(graph);
  }
  // 6.
  const int previous = g_drawState.DrawTarget;
  g_drawState.DrawTarget = target;
  if (target == -4 && GetMainWindowHandle() != nullptr) {
    plat::SetTimer(GetMainWindowHandle(), kFrontScreenTimerId, kFrontScreenTimerPeriodMs, &FrontScreenRefreshTimer);
  }
  // 7. A previous target that is gone counts as another size.
  int oldWidth = -1, oldHeight = -1, width = 0, height = 0;
  QueryDrawTargetSize(previous, &oldWidth, &oldHeight);
  QueryDrawTargetSize(target, &width, &height);
  const QzRect clip = oldWidth != width || oldHeight != height ? QzRect{0, 0, width, height} : g_drawState.ClipRect;
  SetDrawClipRect(clip.left, clip.top, clip.right, clip.bottom);
  // 8, 9.
  SetTwoDimensionalView(width, height);
  // 10.
  SetMaskScreenEnabled(maskWanted);
  return 0;
}

int GetDrawTarget() { return g_drawState.DrawTarget; }

const QzMatrix& GetScreenMatrix() { return g_present.ScreenMatrix; }

const QzMatrix& GetScreenMatrixInverse() { return g_present.ScreenMatrixInverse; }

void FrontScreenRefreshTimer(plat::HWND window, plat::UINT, uintptr_t, uint32_t) {
  plat::KillTimer(window, kFrontScreenTimerId);
  if (g_drawState.DrawTarget != -4) return;
  if (DevicePath() && !QueryWindowMode()) StartSubBackBuffer();
  PresentScreen(nullptr);
  plat::SetTimer(window, kFrontScreenTimerId, kFrontScreenTimerPeriodMs, &FrontScreenRefreshTimer);
}

// --- clear and fill ---

int ClearDrawTarget(const QzRect* rect) {
  // 1.
  if (rect != nullptr && (rect->left < 0 || rect->top < 0)) rect = nullptr;
  const ScreenSettings& s = g_screenSettings;
  // 2.
  if (!DevicePath()) {
    RasterImgView* image = TargetImage();
    if (image == nullptr || !IsRasterImgValid(image)) return 0;
    const uint32_t value =
        ColorValueForFormat(image->Block->Format, s.BackgroundRed, s.BackgroundGreen, s.BackgroundBlue, 0);
    ClearRasterImgRect(image, rect, value);
    return 0;
  }
  // 3.
  if (HasGraphicsDevice()) {
    const uint32_t rgb = (static_cast<uint32_t>(s.BackgroundRed & 0xFF) << 16) |
                         (static_cast<uint32_t>(s.BackgroundGreen & 0xFF) << 8) |
                         static_cast<uint32_t>(s.BackgroundBlue & 0xFF);
    ClearDeviceDrawTarget(LookupGraphRecord(g_drawState.DrawTarget), rect, rgb);
  }
  return 0;
}

int FillGraphColor(int handle, int red, int green, int blue, int alpha) {
  GraphRecord* graph = LookupGraphRecord(handle);
  if (graph == nullptr) return -1;
  auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  red = clamp(red);
  green = clamp(green);
  blue = clamp(blue);
  alpha = clamp(alpha);
  if (DevicePath()) {
    if (!HasGraphicsDevice()) return -1;
    const uint32_t argb = (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
                          (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
    return FillDeviceGraphColor(graph, argb);
  }
  // The graph is filled whole whatever the draw target's clip rectangle cuts out of the
  // target: the graph need not be the target.
  const QzRect whole{0, 0, graph->Width, graph->Height};
  FillRasterImgRectInView(&graph->RasterView, &whole, ComposeColorValue(red, green, blue));
  return 0;
}

// --- present ---

int PresentScreen(const QzRect* rect) {
  // 1.
  if (!g_libInitialised || g_libEnding) return -1;
  // 3.
  if (IsScreenTextLogShown()) DrawTextLogOverFrame();
  // 4.
  int screenWidth, screenHeight;
  QueryScreenSizeDefaulted(&screenWidth, &screenHeight);
  const bool doubled = (g_screenSettings.Doubled320x240 || g_screenSettings.PixelDoubling) && screenWidth == 640 &&
                       screenHeight == 480;
  const QzRect source = doubled ? QzRect{0, 0, 320, 240} : QzRect{0, 0, screenWidth, screenHeight};
  // 5.
  int destWidth = screenWidth, destHeight = screenHeight, destTop = 0;
  if (QueryWindowMode() && !doubled) {
    double scaleX = 1.0, scaleY = 1.0;
    GetWindowScale(&scaleX, &scaleY);
    destWidth = DoubleToIntTrunc(screenWidth * scaleX);
    destHeight = DoubleToIntTrunc(screenHeight * scaleY);
  }
  if (QueryWindowMode() && QueryToolBarHeight() > 0) {
    plat::RECT client{};
    plat::GetClientRect(GetMainWindowHandle(), client);
    destHeight = client.bottom - client.top;
    destTop = destHeight - screenHeight;
  }
  // 6, 7.
  if (DevicePath()) return PresentOnDevice(rect, source, destWidth, destHeight, destTop, doubled);
  // A rectangle without area asks for none of the screen image: it comes from the paint of
  // a window that was validated before the paint came (a user hook that passes the paint
  // to the default window procedure validates it). The window shows again what it was
  // last presented, as the device's window image does; the screen image itself may hold a
  // frame half drawn, when the window lost the focus in a pump inside the frame.
  if (rect != nullptr && (rect->right <= rect->left || rect->bottom <= rect->top)) {
    return NoteSoftwarePresent(plat::ShowPresentedScreen(GetMainWindowHandle()));
  }
  return PresentInSoftware(source, destWidth, destHeight, destTop);
}

int PresentWholeScreen() { return PresentScreen(nullptr); }

int PresentWithSubBackBuffer() {
  if (DevicePath() && !QueryWindowMode()) StartSubBackBuffer();
  return PresentScreen(nullptr);
}

int ShowInactiveWindowPicture() { return -1; }

int SetVBlankWaitOnPresent(int flag) {
  g_present.WaitOnPresent = flag != 0 ? 1 : 0;
  if (!g_libInitialised) g_present.PresentIntervalOne = g_present.WaitOnPresent;
  return 0;
}

int GetVBlankWaitOnPresent() { return g_present.WaitOnPresent; }

int GetPresentationIntervalRequest() { return g_present.PresentIntervalOne; }
